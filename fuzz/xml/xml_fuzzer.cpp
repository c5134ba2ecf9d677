// Feeds arbitrary bytes to the XML reader (plain and raw-string modes), then writes the tree
// and reads the written text back.
#include "xml.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    for (bool raw : {false, true}) {
        TXmlMemoryStream stream(text, size);
        TXmlNode doc;
        const bool parsed = doc.ParseStream(stream, raw);
        if (!parsed)
            continue;
        const TString written = doc.ToString();
        TXmlNode again;
        again.ParseString(written.CStr());
    }
    return 0;
}
