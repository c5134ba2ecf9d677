// Feeds arbitrary bytes to the mesh reader; what it accepts must be consistent.
#include "model.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TMeshContent mesh;
    if (!ParseMesh(std::string_view(reinterpret_cast<const char*>(data), size), &mesh))
        return 0;
    if (mesh.indices.size() % 3 != 0)
        std::abort();
    for (uint16_t index : mesh.indices)
        if (index >= mesh.vertices.size())
            std::abort();
    return 0;
}
