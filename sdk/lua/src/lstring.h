// The string table: interned strings and wide strings.
#ifndef QF_LSTRING_H
#define QF_LSTRING_H

#include <cstdint>
#include <cstring>

#include "lobject.h"
#include "lstate.h"

#define sizestring(l) (sizeof(TString) + (static_cast<size_t>(l) + 1) * sizeof(char))
#define sizewstring(l) (sizeof(TWString) + (static_cast<size_t>(l) + 1) * sizeof(lua_WChar))
#define sizeudata(l) (sizeof(Udata) + (l))

#define luaS_new(L, s) (luaS_newlstr(L, s, strlen(s)))
#define luaS_newliteral(L, s) (luaS_newlstr(L, "" s, (sizeof(s) / sizeof(char)) - 1))
#define luaS_fix(s) ((s)->marked |= (1 << 4))

void luaS_resize(lua_State* L, int newsize);
Udata* luaS_newudata(lua_State* L, size_t s);
Udata* luaS_newboxedpointer(lua_State* L, void* p);
void luaS_freeall(lua_State* L);
TString* luaS_newlstr(lua_State* L, const char* str, size_t l);
TWString* luaS_newlwstr(lua_State* L, const lua_WChar* str, size_t l);
// A block for a string of l bytes for the caller to fill (the terminating zero is set), counted
// but not yet a string: luaS_intern makes it one. Nothing may throw in between.
TString* luaS_newblock(lua_State* L, size_t l);
// The interned string with the text of block ts: ts itself, now linked, or an equal string that
// is already there (ts is then freed).
TString* luaS_intern(lua_State* L, TString* ts);
// The string of the n string values from first joined (total bytes), interned as luaS_newlstr
// interns it, without joining them first: the one copy is into the new string.
TString* luaS_newjoin(lua_State* L, const TObject* first, int n, size_t total);

// Copies the word at from + i to to + i.
template <typename Word>
inline void luaS_copyword(char* to, const char* from, size_t i) {
  Word w;
  memcpy(&w, from + i, sizeof(Word));
  memcpy(to + i, &w, sizeof(Word));
}

// Copies n bytes; short texts, most new strings and the pieces of joins, without a call: the
// first and the last words, which overlap unless n is a multiple of their size.
inline void luaS_copybytes(void* to, const void* from, size_t n) {
  char* x = static_cast<char*>(to);
  const char* y = static_cast<const char*>(from);
  if (n > 16 && n <= 32) {
    luaS_copyword<uint64_t>(x, y, 0);
    luaS_copyword<uint64_t>(x, y, 8);
    luaS_copyword<uint64_t>(x, y, n - 16);
    luaS_copyword<uint64_t>(x, y, n - 8);
  } else if (n >= 8 && n <= 16) {
    luaS_copyword<uint64_t>(x, y, 0);
    luaS_copyword<uint64_t>(x, y, n - 8);
  } else if (n >= 4 && n < 8) {
    luaS_copyword<uint32_t>(x, y, 0);
    luaS_copyword<uint32_t>(x, y, n - 4);
  } else if (n < 4) {
    for (size_t i = 0; i < n; i++) x[i] = y[i];
  } else {
    memcpy(x, y, n);
  }
}

#endif
