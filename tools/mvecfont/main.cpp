// mvecfont FONT OUT.mvec : converts an outline font into the engine's vector-font format.
#include "outline.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mvecfont FONT.ttf OUT.mvec\n");
        return 2;
    }
    mvec::Font font;
    std::vector<std::string> warnings;
    std::string error;
    // Warnings are kept apart from the error: a glyph that fails to load is reported while the
    // rest of the font is still converted.
    if (!mvec::ConvertFont(argv[1], mvec::DefaultCharacterSet(), {}, font, warnings, error)) {
        std::fprintf(stderr, "mvecfont: %s\n", error.c_str());
        return 1;
    }
    for (const auto& warning : warnings)
        std::fprintf(stderr, "mvecfont: %s: %s\n", argv[1], warning.c_str());
    std::vector<uint8_t> bytes;
    if (!mvec::WriteFont(font, bytes, error)) {
        std::fprintf(stderr, "mvecfont: %s\n", error.c_str());
        return 1;
    }
    // Opened only once the whole file exists in memory, so a failed conversion leaves an earlier
    // output untouched.
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open shows up here as well, because writing to an unopened stream leaves it in the
    // failed state.
    if (!out) {
        std::fprintf(stderr, "mvecfont: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
