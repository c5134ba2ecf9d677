// Buffered streams over a chunk reader.
#include "lzio.h"

#include "lmem.h"
#include "lstate.h"

int luaZ_fill(ZIO* z) {
  size_t size;
  const char* buff = z->reader(z->L, z->data, &size);
  if (buff == NULL || size == 0) return EOZ;
  // The first byte is returned right away, so a 5-byte chunk leaves n at 4 and p on the second
  // byte.
  z->n = size - 1;
  z->p = buff;
  return char2int(*(z->p++));
}

int luaZ_lookahead(ZIO* z) {
  if (z->n == 0) {
    int c = luaZ_fill(z);
    if (c == EOZ) return c;
    // Puts back the byte luaZ_fill consumed, so peeking leaves it unread.
    z->n++;
    z->p--;
  }
  return char2int(*z->p);
}

void luaZ_init(ZIO* z, lua_Chunkreader reader, void* data, const char* name, lua_State* L) {
  z->reader = reader;
  z->data = data;
  z->name = name;
  // With n at 0, the first read calls the reader before p is used.
  z->n = 0;
  z->p = NULL;
  z->L = L;
  z->wide = 0;
}

int luaZ_getchar(ZIO* z) {
  int lo = zgetc(z);
  if (!z->wide || lo == EOZ) return lo;
  int hi = zgetc(z);
  if (hi == EOZ) return EOZ;
  // Bytes 0x41, 0x01 give 0x141.
  return lo | (hi << 8);
}

size_t luaZ_read(ZIO* z, void* b, size_t n) {
  while (n) {
    // Refills an empty buffer without consuming, so m is at least 1; reading 10 bytes with 4
    // buffered copies 4, then continues in the next chunk.
    if (luaZ_lookahead(z) == EOZ) return n;  // return number of missing bytes
    size_t m = (n <= z->n) ? n : z->n;  // min. between n and z->n
    memcpy(b, z->p, m);
    z->n -= m;
    z->p += m;
    b = static_cast<char*>(b) + m;
    n -= m;
  }
  return 0;
}

char* luaZ_openspace(lua_State* L, Mbuffer* buff, size_t n) {
  if (n > buff->size) {
    if (n < kMinBufferSize) n = kMinBufferSize;
    int oldhint = L->bufhint;
    L->bufhint = 1;
    try {
      luaM_reallocvector(L, buff->buffer, buff->size, n, char);
    } catch (...) {
      L->bufhint = oldhint;
      throw;
    }
    L->bufhint = oldhint;
    // Set only after the reallocation succeeds; when it throws, the old size stays.
    buff->size = n;
  }
  return buff->buffer;
}

void luaZ_freebuffer(lua_State* L, Mbuffer* buff) {
  luaM_reallocvector(L, buff->buffer, buff->size, 0, char);
  buff->size = 0;
}
