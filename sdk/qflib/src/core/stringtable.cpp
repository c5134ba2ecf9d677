#include "stringtable.h"

#include <string>

#include "sys/file.h"
#include "sys/path.h"

bool TStringTable::Load(const char* path)
{
    if (path == nullptr) return false;
    std::string bytes;
    return sys::ReadBinaryFile(sys::NativePath(path), bytes);
}
