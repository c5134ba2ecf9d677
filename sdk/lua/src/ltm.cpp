// Tag methods. Tables and userdata carry their own metatable; every other value is served by the
// table of its type: that table answers __index and __newindex itself, other events by its fields.
#include "ltm.h"

#include "lstate.h"
#include "lstring.h"
#include "ltable.h"

const char* const luaT_typenames[] = {"nil", "boolean", "userdata", "number", "string", "table",
                                      "function", "userdata", "thread", "wstring", "proto", "upval"};

void luaT_init(lua_State* L) {
  static const char* const luaT_eventname[] = {"__index", "__newindex", "__gc", "__mode", "__eq",
                                               "__add", "__sub", "__mul", "__div", "__pow",
                                               "__unm", "__lt", "__le", "__concat", "__call"};
  for (int i = 0; i < TM_N; i++) {
    G(L)->tmname[i] = luaS_new(L, luaT_eventname[i]);
    luaS_fix(G(L)->tmname[i]);  // never collect these names
  }
}

// Function to be used with macro "fasttm": optimised for absence of tag methods.
const TObject* luaT_gettm(Table* events, TMS event, TString* ename) {
  const TObject* tm = luaH_getstr(events, ename);
  if (ttisnil(tm)) {  // no tag method?
    if (event <= TM_EQ) events->flags |= static_cast<lu_byte>(1u << event);  // cache this fact
    return NULL;
  }
  return tm;
}

Table* luaT_getmetatable(lua_State* L, const TObject* o) {
  switch (ttype(o)) {
    case LUA_TTABLE: return hvalue(o)->metatable;
    case LUA_TUSERDATA: return uvalue(o)->metatable;
    default: {
      const TObject* mt = &G(L)->typemeta[ttype(o)];
      return ttistable(mt) ? hvalue(mt) : NULL;
    }
  }
}

const TObject* luaT_gettmbyobj(lua_State* L, const TObject* o, TMS event) {
  switch (ttype(o)) {
    case LUA_TTABLE: return luaH_getstr(hvalue(o)->metatable, G(L)->tmname[event]);
    case LUA_TUSERDATA: return luaH_getstr(uvalue(o)->metatable, G(L)->tmname[event]);
    default: {
      const TObject* mt = &G(L)->typemeta[ttype(o)];
      if (event == TM_INDEX || event == TM_NEWINDEX) return mt;
      if (!ttistable(mt)) return &luaO_nilobject;
      return luaH_getstr(hvalue(mt), G(L)->tmname[event]);
    }
  }
}
