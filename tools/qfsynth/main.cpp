// qfsynth DESCRIPTION OUT.ogg : writes the sound that the description names as Ogg Vorbis.
#include <cstdio>
#include <string>

#include "synth.h"
#include "sys/file.h"

// The whole sound is parsed, rendered and encoded in memory before the output is opened, so a bad
// description or a refused format leaves an existing output file as it was. Exit code 2 means
// wrong usage, 1 any other failure.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: qfsynth DESCRIPTION OUT.ogg\n");
        return 2;
    }
    std::string text;
    if (!sys::ReadTextFile(argv[1], text)) {
        std::fprintf(stderr, "qfsynth: cannot read %s\n", argv[1]);
        return 1;
    }
    qfsynth::TDescription description;
    std::string error;
    if (!qfsynth::Parse(text, description, error)) {
        std::fprintf(stderr, "qfsynth: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const auto samples = qfsynth::Render(description);
    std::string ogg;
    if (!qfsynth::EncodeVorbis(samples, description.rate, description.channels, description.quality, ogg)) {
        std::fprintf(stderr, "qfsynth: the encoder refused %d Hz, %d channels\n", description.rate,
                     description.channels);
        return 1;
    }
    std::FILE* file = std::fopen(argv[2], "wb");
    if (!file) {
        std::fprintf(stderr, "qfsynth: cannot write %s\n", argv[2]);
        return 1;
    }
    // The result is kept instead of returning at once, because the file still has to be closed
    // after a short write.
    const bool written = std::fwrite(ogg.data(), 1, ogg.size(), file) == ogg.size();
    // fclose comes first in the condition so that it runs in either case; buffered bytes may fail
    // to reach the disk only here.
    if (std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "qfsynth: cannot write %s\n", argv[2]);
        // A partly written file is deleted so that no truncated Ogg stream stays behind.
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
