// Buffered chunk streams and growable text buffers.
#ifndef QF_LZIO_H
#define QF_LZIO_H

#include "lobject.h"

#define EOZ (-1)  // end of stream

struct Zio {
  size_t n;        // bytes still unread
  const char* p;   // current position in buffer
  lua_Chunkreader reader;
  void* data;      // additional data
  const char* name;
  lua_State* L;
  int wide;        // 1: characters are 16-bit units, low byte first
};
typedef Zio ZIO;

#define char2int(c) (static_cast<int>(static_cast<unsigned char>(c)))
#define zgetc(z) (((z)->n--) > 0 ? char2int(*(z)->p++) : luaZ_fill(z))
#define zname(z) ((z)->name)

void luaZ_init(ZIO* z, lua_Chunkreader reader, void* data, const char* name, lua_State* L);
size_t luaZ_read(ZIO* z, void* b, size_t n);  // reads up to n bytes; returns the count missing
int luaZ_lookahead(ZIO* z);
int luaZ_fill(ZIO* z);
// Next character: one byte, or in wide mode one unit of two bytes (EOZ when incomplete).
int luaZ_getchar(ZIO* z);

struct Mbuffer {
  char* buffer;
  size_t size;
};

#define luaZ_initbuffer(L, buff) ((buff)->buffer = NULL, (buff)->size = 0)
#define luaZ_sizebuffer(buff) ((buff)->size)
#define luaZ_buffer(buff) ((buff)->buffer)
char* luaZ_openspace(lua_State* L, Mbuffer* buff, size_t n);
void luaZ_freebuffer(lua_State* L, Mbuffer* buff);

#endif
