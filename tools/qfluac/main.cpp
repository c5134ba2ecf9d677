// qfluac [-s] -o OUT FILE: compiles a script file to a binary chunk; -s leaves
// out the debug information. Exit code 0 on success, 1 with the error on
// standard error otherwise.
#include <cstdio>
#include <cstring>
#include <string>

#include "lauxlib.h"
#include "lobject.h"
#include "lua.h"
#include "lundump.h"

namespace {

struct TOptions {
  bool strip = false;
  const char* output = nullptr;
  const char* input = nullptr;
};

bool ParseOptions(int argc, char** argv, TOptions& o) {
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "-s") == 0) {
      o.strip = true;
    } else if (std::strcmp(argv[i], "-o") == 0) {
      if (++i >= argc) return false;
      o.output = argv[i];
    } else if (!o.input && argv[i][0] != '-') {
      o.input = argv[i];
    } else {
      return false;
    }
  }
  return o.output && o.input;
}

int AppendChunk(lua_State*, const void* p, size_t size, void* ud) {
  static_cast<std::string*>(ud)->append(static_cast<const char*>(p), size);
  return 1;
}

bool WriteFile(const char* path, const std::string& data) {
  std::FILE* f = std::fopen(path, "wb");
  bool ok = f && std::fwrite(data.data(), 1, data.size(), f) == data.size();
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) std::fprintf(stderr, "qfluac: cannot write %s\n", path);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  TOptions options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr, "usage: qfluac [-s] -o OUT FILE\n");
    return 1;
  }
  lua_State* L = lua_open();
  if (!L) {
    std::fprintf(stderr, "qfluac: cannot create a script state\n");
    return 1;
  }
  int result = 1;
  if (luaL_loadfile(L, options.input) != 0) {
    const char* message = lua_tostring(L, -1);
    std::fprintf(stderr, "qfluac: %s\n", message ? message : "cannot load the file");
  } else {
    // A loaded chunk is a script closure; its prototype is what gets written.
    const Closure* cl = static_cast<const Closure*>(lua_topointer(L, -1));
    std::string chunk;
    luaU_dumpstrip(L, cl->l.p, AppendChunk, &chunk, options.strip ? 1 : 0);
    result = WriteFile(options.output, chunk) ? 0 : 1;
  }
  lua_close(L);
  return result;
}
