// The auxiliary library: error helpers, argument checks, registration, sizes, buffers, loading.
#include "lauxlib.h"

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lua.h"
#include "lapi.h"
#include "ltable.h"

// Arrays for sizes live in the registry under this key (a weak table keyed by the arrays).
constexpr int kSizesKey = 2;
// Free-list head of references, kept in slot 1 of the reference table.
constexpr int kFreeList = 1;
constexpr int kBufferLevelLimit = LUA_MINSTACK / 2;  // partial results kept before merging

#define abs_index(L, i) ((i) > 0 || (i) <= LUA_REGISTRYINDEX ? (i) : lua_gettop(L) + (i) + 1)

// Error-report functions.

int luaL_argerror(lua_State* L, int narg, const char* extramsg) {
  lua_Debug ar;
  if (!lua_getstack(L, 0, &ar)) return luaL_error(L, "bad argument #%d (%s)", narg, extramsg);  // no stack frame?
  lua_getinfo(L, "n", &ar);
  if (strcmp(ar.namewhat, "method") == 0) {
    narg--;  // do not count `self'
    if (narg == 0) return luaL_error(L, "calling `%s' on bad self (%s)", ar.name, extramsg);  // error is in the self argument itself?
  }
  if (ar.name == NULL) ar.name = "?";
  return luaL_error(L, "bad argument #%d to `%s' (%s)", narg, ar.name, extramsg);
}

int luaL_typerror(lua_State* L, int narg, const char* tname) {
  const char* msg = lua_pushfstring(L, "%s expected, got %s", tname, lua_typename(L, lua_type(L, narg)));
  return luaL_argerror(L, narg, msg);
}

static void tag_error(lua_State* L, int narg, int tag) { luaL_typerror(L, narg, lua_typename(L, tag)); }

void luaL_where(lua_State* L, int level) {
  lua_Debug ar;
  if (lua_getstack(L, level, &ar)) {  // check function at level
    lua_getinfo(L, "Snl", &ar);
    if (ar.currentline > 0) {  // is there info?
      lua_pushfstring(L, "%s:%d: ", ar.short_src, ar.currentline);
      return;
    }
  }
  lua_pushliteral(L, "");  // else, no information available...
}

int luaL_error(lua_State* L, const char* fmt, ...) {
  va_list argp;
  va_start(argp, fmt);
  luaL_where(L, 1);
  lua_pushvfstring(L, fmt, argp);
  va_end(argp);
  lua_concat(L, 2);
  return lua_error(L);
}

int luaL_findstring(const char* name, const char* const list[]) {
  for (int i = 0; list[i]; i++) {
    if (strcmp(list[i], name) == 0) return i;
  }
  return -1;  // name not found
}

int luaL_newmetatable(lua_State* L, const char* tname) {
  lua_pushstring(L, tname);
  lua_rawget(L, LUA_REGISTRYINDEX);  // get registry.name
  if (!lua_isnil(L, -1)) return 0;  // name already in use? leave previous value on top
  lua_pop(L, 1);
  lua_newtable(L);  // create metatable
  lua_pushstring(L, tname);
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);  // registry.name = metatable
  lua_pushvalue(L, -1);
  lua_pushstring(L, tname);
  lua_rawset(L, LUA_REGISTRYINDEX);  // registry[metatable] = name
  return 1;
}

void luaL_getmetatable(lua_State* L, const char* tname) {
  lua_pushstring(L, tname);
  lua_rawget(L, LUA_REGISTRYINDEX);
}

void* luaL_checkudata(lua_State* L, int ud, const char* tname) {
  const char* tn;
  if (!lua_getmetatable(L, ud)) return NULL;  // no metatable?
  lua_rawget(L, LUA_REGISTRYINDEX);  // get registry[metatable]
  tn = lua_tostring(L, -1);
  if (tn && (strcmp(tn, tname) == 0)) {
    lua_pop(L, 1);
    return lua_touserdata(L, ud);
  }
  lua_pop(L, 1);
  return NULL;
}

void luaL_checkstack(lua_State* L, int space, const char* mes) {
  if (!lua_checkstack(L, space)) luaL_error(L, "stack overflow (%s)", mes);
}

void luaL_checktype(lua_State* L, int narg, int t) {
  if (lua_type(L, narg) != t) tag_error(L, narg, t);
}

void luaL_checkany(lua_State* L, int narg) {
  if (lua_type(L, narg) == LUA_TNONE) luaL_argerror(L, narg, "value expected");
}

// The conversions and errors of luaL_checklstring, out of line so that its usual case needs no frame.
[[gnu::noinline]] static const char* checklstringslow(lua_State* L, int narg, size_t* len) {
  const char* s = lua_tostring(L, narg);
  if (!s) tag_error(L, narg, LUA_TSTRING);
  if (len) *len = lua_strlen(L, narg);
  return s;
}

const char* luaL_checklstring(lua_State* L, int narg, size_t* len) {
  const TObject* o = luaA_indexobject(L, narg);
  if (o != NULL && ttisstring(o)) {  // the usual case, read in one step
    if (len) *len = tsvalue(o)->len;
    return svalue(o);
  }
  return checklstringslow(L, narg, len);
}

const char* luaL_optlstring(lua_State* L, int narg, const char* def, size_t* len) {
  if (lua_isnoneornil(L, narg)) {
    if (len) *len = (def ? strlen(def) : 0);
    return def;
  }
  return luaL_checklstring(L, narg, len);
}

const lua_WChar* luaL_checklwstring(lua_State* L, int narg, size_t* len) {
  const lua_WChar* s = lua_towstring(L, narg);
  if (!s) luaL_typerror(L, narg, "wstring");
  if (len) *len = lua_strlen(L, narg);
  return s;
}

// The conversions and errors of luaL_checknumber, out of line as checklstringslow.
[[gnu::noinline]] static lua_Number checknumberslow(lua_State* L, int narg) {
  lua_Number d = lua_tonumber(L, narg);
  if (d == 0 && !lua_isnumber(L, narg)) tag_error(L, narg, LUA_TNUMBER);  // avoid extra test when d is not 0
  return d;
}

lua_Number luaL_checknumber(lua_State* L, int narg) {
  const TObject* o = luaA_indexobject(L, narg);
  if (o != NULL && ttisnumber(o)) return nvalue(o);  // the usual case, read in one step
  return checknumberslow(L, narg);
}

lua_Number luaL_optnumber(lua_State* L, int narg, lua_Number def) {
  if (lua_isnoneornil(L, narg)) return def;
  return luaL_checknumber(L, narg);
}

int luaL_getmetafield(lua_State* L, int obj, const char* event) {
  if (!lua_getmetatable(L, obj)) return 0;  // no metatable?
  lua_pushstring(L, event);
  lua_rawget(L, -2);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 2);  // remove metatable and metafield
    return 0;
  }
  lua_remove(L, -2);  // remove only metatable
  return 1;
}

int luaL_callmeta(lua_State* L, int obj, const char* event) {
  obj = abs_index(L, obj);
  if (!luaL_getmetafield(L, obj, event)) return 0;  // no metafield?
  lua_pushvalue(L, obj);
  lua_call(L, 1, 1);
  return 1;
}

void luaL_openlib(lua_State* L, const char* libname, const luaL_reg* l, int nup) {
  if (libname) {
    lua_pushstring(L, libname);
    lua_gettable(L, LUA_GLOBALSINDEX);  // check whether lib already exists
    if (lua_isnil(L, -1)) {  // no? create it
      lua_pop(L, 1);
      lua_newtable(L);  // create it
      lua_pushstring(L, libname);
      lua_pushvalue(L, -2);
      lua_settable(L, LUA_GLOBALSINDEX);  // register it with given name
    }
    lua_insert(L, -(nup + 1));  // move library table to below upvalues
  }
  for (; l->name; l++) {
    lua_pushstring(L, l->name);
    for (int i = 0; i < nup; i++) lua_pushvalue(L, -(nup + 1));  // copy upvalues to the top
    lua_pushcclosure(L, l->func, nup);
    lua_settable(L, -(nup + 3));
  }
  lua_pop(L, nup);  // remove upvalues
}

// getn and setn: the size of an array is its field n, or an entry in the registry's weak table
// of sizes, or the largest index in a run of non-nil elements from 1.

static int checkint(lua_State* L, int topop) {
  int n = (lua_type(L, -1) == LUA_TNUMBER) ? static_cast<int>(lua_tonumber(L, -1)) : -1;
  lua_pop(L, topop);
  return n;
}

static void getsizes(lua_State* L) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, kSizesKey);
  if (lua_isnil(L, -1)) {  // no `size' table?
    lua_pop(L, 1);  // remove nil
    lua_newtable(L);  // create it
    lua_pushvalue(L, -1);  // `size' will be its own metatable
    lua_setmetatable(L, -2);
    lua_pushliteral(L, "__mode");
    lua_pushliteral(L, "k");
    lua_rawset(L, -3);  // metatable(N).__mode = "k"
    lua_pushvalue(L, -1);
    lua_rawseti(L, LUA_REGISTRYINDEX, kSizesKey);  // store in register
  }
}

void luaL_setn(lua_State* L, int t, int n) {
  t = abs_index(L, t);
  lua_pushliteral(L, "n");
  lua_rawget(L, t);
  if (checkint(L, 1) >= 0) {  // is there a numeric field `n'?
    lua_pushliteral(L, "n");  // use it
    lua_pushnumber(L, static_cast<lua_Number>(n));
    lua_rawset(L, t);
  } else {  // use `sizes'
    getsizes(L);
    lua_pushvalue(L, t);
    lua_pushnumber(L, static_cast<lua_Number>(n));
    lua_rawset(L, -3);  // sizes[t] = n
    lua_pop(L, 1);  // remove `sizes'
  }
}

int luaL_getn(lua_State* L, int t) {
  int n;
  t = abs_index(L, t);
  lua_pushliteral(L, "n");  // try t.n
  lua_rawget(L, t);
  if ((n = checkint(L, 1)) >= 0) return n;
  getsizes(L);  // else try sizes[t]
  lua_pushvalue(L, t);
  lua_rawget(L, -2);
  if ((n = checkint(L, 2)) >= 0) return n;
  return luaH_countprefix(hvalue(luaA_indexobject(L, t)));  // else count the elements
}

// Generic buffer manipulation. Byte buffers hold bytes; wide buffers hold whole 16-bit units.

#define bufflen(B) ((B)->p - (B)->buffer)
#define bufffree(B) (static_cast<size_t>(LUAL_BUFFERSIZE - bufflen(B)))

static void pushbuffer(lua_State* L, luaL_Buffer* B, const char* bytes, size_t l) {
  if (B->wide) {
    lua_WChar units[LUAL_BUFFERSIZE / sizeof(lua_WChar)];
    memcpy(units, bytes, l);
    lua_pushlwstring(L, units, l / sizeof(lua_WChar));
  } else {
    lua_pushlstring(L, bytes, l);
  }
}

static int emptybuffer(luaL_Buffer* B) {
  size_t l = static_cast<size_t>(bufflen(B));
  if (l == 0) return 0;  // put nothing on stack
  pushbuffer(B->L, B, B->buffer, l);
  B->p = B->buffer;
  B->lvl++;
  return 1;
}

static void adjuststack(luaL_Buffer* B) {
  if (B->lvl > 1) {
    lua_State* L = B->L;
    int toget = 1;  // number of levels to concat
    size_t toplen = lua_strlen(L, -1);
    do {
      size_t l = lua_strlen(L, -(toget + 1));
      if (B->lvl - toget + 1 >= kBufferLevelLimit || toplen > l) {
        toplen += l;
        toget++;
      } else {
        break;
      }
    } while (toget < B->lvl);
    lua_concat(L, toget);
    B->lvl = B->lvl - toget + 1;
  }
}

char* luaL_prepbuffer(luaL_Buffer* B) {
  if (emptybuffer(B)) adjuststack(B);
  return B->buffer;
}

void luaL_addlstring(luaL_Buffer* B, const char* s, size_t l) {
  while (l--) luaL_putchar(B, *s++);
}

void luaL_addstring(luaL_Buffer* B, const char* s) { luaL_addlstring(B, s, strlen(s)); }

void luaL_addlwstring(luaL_Buffer* B, const lua_WChar* s, size_t l) {
  for (; l > 0; l--, s++) {
    if (bufffree(B) < sizeof(lua_WChar)) luaL_prepbuffer(B);
    memcpy(B->p, s, sizeof(lua_WChar));
    B->p += sizeof(lua_WChar);
  }
}

void luaL_pushresult(luaL_Buffer* B) {
  emptybuffer(B);
  if (B->lvl == 0) {  // no parts at all: the empty result
    pushbuffer(B->L, B, B->buffer, 0);
    return;
  }
  lua_concat(B->L, B->lvl);
  B->lvl = 1;
}

void luaL_addvalue(luaL_Buffer* B) {
  lua_State* L = B->L;
  size_t vl = lua_strlen(L, -1);
  if (vl <= bufffree(B)) {  // fit into buffer?
    memcpy(B->p, lua_tostring(L, -1), vl);  // put it there
    B->p += vl;
    lua_pop(L, 1);  // remove from stack
  } else {
    if (emptybuffer(B)) lua_insert(L, -2);  // put buffer before new value
    B->lvl++;  // add new value into B stack
    adjuststack(B);
  }
}

void luaL_buffinit(lua_State* L, luaL_Buffer* B) {
  B->L = L;
  B->p = B->buffer;
  B->lvl = 0;
  B->wide = 0;
}

void luaL_wbuffinit(lua_State* L, luaL_Buffer* B) {
  luaL_buffinit(L, B);
  B->wide = 1;
}

// References: integer keys of a table, with a free list in slot 0.

int luaL_ref(lua_State* L, int t) {
  int ref;
  t = abs_index(L, t);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);  // remove from stack
    return LUA_REFNIL;  // `nil' has a unique fixed reference
  }
  lua_rawgeti(L, t, kFreeList);  // get first free element
  ref = static_cast<int>(lua_tonumber(L, -1));  // ref = t[FREELIST_REF]
  lua_pop(L, 1);  // remove it from stack
  if (ref != 0) {  // any free element?
    lua_rawgeti(L, t, ref);  // remove it from list
    lua_rawseti(L, t, kFreeList);  // (t[FREELIST_REF] = t[ref])
  } else {  // no free elements
    ref = luaL_getn(L, t);
    if (ref < kSizesKey) ref = kSizesKey;  // skip the slots kept for the library
    ref++;  // create new reference
    luaL_setn(L, t, ref);
  }
  lua_rawseti(L, t, ref);
  return ref;
}

void luaL_unref(lua_State* L, int t, int ref) {
  if (ref >= 0) {
    t = abs_index(L, t);
    lua_rawgeti(L, t, kFreeList);
    lua_rawseti(L, t, ref);  // t[ref] = t[FREELIST_REF]
    lua_pushnumber(L, static_cast<lua_Number>(ref));
    lua_rawseti(L, t, kFreeList);  // t[FREELIST_REF] = ref
  }
}

// Load functions.

constexpr int kTextEnd = 0x1A;  // Ctrl-Z ends a file read in text mode

struct LoadF {
  FILE* f;
  int textmode;  // read as Windows text mode reads: CR LF becomes LF, Ctrl-Z ends the text
  int ended;  // Ctrl-Z seen
  char buff[LUAL_BUFFERSIZE];
};

static const char* getF(lua_State* L, void* ud, size_t* size) {
  (void)L;
  LoadF* lf = static_cast<LoadF*>(ud);
  if (lf->ended || feof(lf->f)) return NULL;
  *size = fread(lf->buff, 1, LUAL_BUFFERSIZE, lf->f);
  if (!lf->textmode || *size == 0) return (*size > 0) ? lf->buff : NULL;
  size_t out = 0;
  for (size_t in = 0; in < *size; in++) {
    char c = lf->buff[in];
    if (c == kTextEnd) {
      lf->ended = 1;
      break;
    }
    if (c == '\r') {
      int next = (in + 1 < *size) ? static_cast<unsigned char>(lf->buff[in + 1]) : ungetc(getc(lf->f), lf->f);
      if (next == '\n') continue;  // the LF that follows stands for both
    }
    lf->buff[out++] = c;
  }
  *size = out;
  return (out > 0) ? lf->buff : (lf->ended ? NULL : getF(L, ud, size));
}

static int errfile(lua_State* L, int fnameindex) {
  const char* filename = lua_tostring(L, fnameindex) + 1;
  lua_pushfstring(L, "cannot read %s: %s", filename, strerror(errno));
  lua_remove(L, fnameindex);
  return LUA_ERRFILE;
}

int luaL_loadfile(lua_State* L, const char* filename) {
  LoadF lf;
  int status, readstatus;
  int c;
  int fnameindex = lua_gettop(L) + 1;  // index of filename on the stack
  if (filename == NULL) {
    lua_pushliteral(L, "=stdin");
    lf.f = stdin;
  } else {
    lua_pushfstring(L, "@%s", filename);
    lf.f = fopen(filename, "r");
  }
  if (lf.f == NULL) return errfile(L, fnameindex);  // unable to open file
  lf.textmode = 1;
  lf.ended = 0;
  c = ungetc(getc(lf.f), lf.f);
  if (!(isspace(c) || isprint(c)) && lf.f != stdin) {  // binary file?
    fclose(lf.f);
    lf.f = fopen(filename, "rb");  // reopen in binary mode
    if (lf.f == NULL) return errfile(L, fnameindex);  // unable to reopen file
    lf.textmode = 0;
  }
  status = lua_load(L, getF, &lf, lua_tostring(L, -1));
  readstatus = ferror(lf.f);
  if (lf.f != stdin) fclose(lf.f);  // close file (even in case of errors)
  if (readstatus) {
    lua_settop(L, fnameindex);  // ignore results from `lua_load'
    return errfile(L, fnameindex);
  }
  lua_remove(L, fnameindex);
  return status;
}

struct LoadS {
  const char* s;
  size_t size;
};

static const char* getS(lua_State* L, void* ud, size_t* size) {
  (void)L;
  LoadS* ls = static_cast<LoadS*>(ud);
  if (ls->size == 0) return NULL;
  *size = ls->size;
  ls->size = 0;
  return ls->s;
}

int luaL_loadbuffer(lua_State* L, const char* buff, size_t size, const char* name) {
  LoadS ls;
  ls.s = buff;
  ls.size = size;
  return lua_load(L, getS, &ls, name);
}

// Compatibility code: run a chunk and report errors through _ALERT (called protected).

// Hands the message (argument 1) to _ALERT, or prints it when _ALERT is not a function.
static int reportalert(lua_State* L) {
  lua_pushliteral(L, "_ALERT");
  lua_gettable(L, LUA_GLOBALSINDEX);
  if (lua_isfunction(L, -1)) {
    lua_insert(L, 1);
    lua_call(L, 1, 0);
    return 0;
  }
  fprintf(stderr, "%s\n", lua_tostring(L, 1));
  fflush(stderr);
  return 0;
}

static void callalert(lua_State* L, int status) {
  if (status == 0) return;
  if (lua_type(L, -1) != LUA_TSTRING && lua_type(L, -1) != LUA_TNUMBER) {  // a message that is not text
    const char* tname = lua_typename(L, lua_type(L, -1));
    lua_pop(L, 1);
    lua_pushfstring(L, "(error object is a %s value)", tname);
  }
  lua_pushcfunction(L, reportalert);
  lua_insert(L, -2);
  if (lua_pcall(L, 1, 0, 0) != 0) {
    const char* msg = lua_tostring(L, -1);
    fprintf(stderr, "%s\n", msg ? msg : "(error in _ALERT)");
    fflush(stderr);
    lua_pop(L, 1);
  }
}

static int aux_do(lua_State* L, int status) {
  if (status == 0) {  // parse OK?
    status = lua_pcall(L, 0, LUA_MULTRET, 0);  // call main
  }
  callalert(L, status);
  return status;
}

int lua_dofile(lua_State* L, const char* filename) { return aux_do(L, luaL_loadfile(L, filename)); }

int lua_dobuffer(lua_State* L, const char* buff, size_t size, const char* name) {
  return aux_do(L, luaL_loadbuffer(L, buff, size, name));
}

int lua_dostring(lua_State* L, const char* str) { return lua_dobuffer(L, str, strlen(str), str); }
