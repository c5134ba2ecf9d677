/*
 * Wraps dlopen so that libraries load by absolute path alone, not through the loader's search
 * path; null handles are refused because dlsym could take one as its default search scope.
 */
#include "sys/library.h"

#include <dlfcn.h>

namespace sys {

void* OpenLibrary(const std::string& absolutePath)
{
    if (absolutePath.empty() || absolutePath[0] != '/')
        return nullptr;
    return dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* FindSymbol(void* library, const char* name)
{
    if (!library || !name)
        return nullptr;
    return dlsym(library, name);
}

void CloseLibrary(void* library)
{
    if (library)
        dlclose(library);
}

std::string LibraryFileName(const std::string& name)
{
    return name + ".so";
}

} // namespace sys
