// Script values and the collectable objects behind them.
#ifndef QF_LOBJECT_H
#define QF_LOBJECT_H

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "lua.h"

typedef uint32_t Instruction;
typedef unsigned char lu_byte;
typedef uint32_t lu_hash;
typedef size_t lu_mem;
typedef ptrdiff_t l_mem;

// Tags of collectable objects that are not values.
#define LUA_TPROTO (LUA_NUMTAGS)
#define LUA_TUPVAL (LUA_NUMTAGS + 1)

// Limits of the compiler and the machine.
#define MAX_INT (INT32_MAX - 2)
#define MAX_SIZET (static_cast<size_t>(~static_cast<size_t>(0)) - 2)
#define MAX_LUMEM (static_cast<lu_mem>(~static_cast<lu_mem>(0)) - 2)
constexpr int kMaxVars = 200;        // local variables per function
constexpr int kMaxUpvalues = 32;     // upvalues per function
constexpr int kMaxParams = 100;      // parameters per function
constexpr int kMaxParserLevel = 200; // nesting of syntactic constructs
constexpr int kMaxStack = 250;       // registers per function
constexpr int kMaxCCalls = 200;      // nested native calls and resumes
constexpr int kMaxCalls = 4096;      // nested script calls (call records)
constexpr int kMaxTagLoop = 100;     // __index / __newindex chain length
constexpr int kMaxStackPerFrame = 2048;  // lua_checkstack limit for one frame
constexpr int kMinStrTabSize = 32;
constexpr int kMinBufferSize = 32;
constexpr int kMaxStrTabSize = 0x3FFFFFFE;
#define LUA_MAXPARSERLEVEL kMaxParserLevel
#define MAXSTACK kMaxStack

struct GCObject;
struct TString;
struct TWString;
struct Table;
struct Udata;
struct Proto;
struct UpVal;
union Closure;

// The header of every collectable object. Its declared constructor (trivial: objects are made
// in raw blocks) lets the fields of a derived header fill the bytes after marked.
struct GCObject {
  GCObject() = default;
  GCObject* next;
  lu_byte tt;
  lu_byte marked;
};

union Value {
  GCObject* gc;
  void* p;
  lua_Number n;
  int b;
};

struct TObject {
  Value value;
  int tt;
};
typedef TObject* StkId;

// Type tests.
#define ttisnil(o) ((o)->tt == LUA_TNIL)
#define ttisnumber(o) ((o)->tt == LUA_TNUMBER)
#define ttisstring(o) ((o)->tt == LUA_TSTRING)
#define ttiswstring(o) ((o)->tt == LUA_TWSTRING)
#define ttistable(o) ((o)->tt == LUA_TTABLE)
#define ttisfunction(o) ((o)->tt == LUA_TFUNCTION)
#define ttisboolean(o) ((o)->tt == LUA_TBOOLEAN)
#define ttisuserdata(o) ((o)->tt == LUA_TUSERDATA)
#define ttisthread(o) ((o)->tt == LUA_TTHREAD)
#define ttislightuserdata(o) ((o)->tt == LUA_TLIGHTUSERDATA)
#define ttype(o) ((o)->tt)
#define iscollectable(o) (ttype(o) >= LUA_TSTRING)

// Value access.
#define gcvalue(o) ((o)->value.gc)
#define pvalue(o) ((o)->value.p)
#define nvalue(o) ((o)->value.n)
#define tsvalue(o) (reinterpret_cast<TString*>((o)->value.gc))
#define twsvalue(o) (reinterpret_cast<TWString*>((o)->value.gc))
#define uvalue(o) (reinterpret_cast<Udata*>((o)->value.gc))
#define clvalue(o) (reinterpret_cast<Closure*>((o)->value.gc))
#define hvalue(o) (reinterpret_cast<Table*>((o)->value.gc))
#define bvalue(o) ((o)->value.b)
#define thvalue(o) (reinterpret_cast<lua_State*>((o)->value.gc))

#define l_isfalse(o) (ttisnil(o) || (ttisboolean(o) && bvalue(o) == 0))

// Value setters.
#define setnvalue(obj, x) { TObject* i_o = (obj); i_o->tt = LUA_TNUMBER; i_o->value.n = (x); }
#define chgnvalue(obj, x) ((obj)->value.n = (x))
#define setpvalue(obj, x) { TObject* i_o = (obj); i_o->tt = LUA_TLIGHTUSERDATA; i_o->value.p = (x); }
// A boolean writes the whole value word, b in its low half: a copy of the value reads the word,
// and a load is forwarded from the store before it only when that store wrote all of it.
static_assert(sizeof(Value) == sizeof(uint64_t) && std::endian::native == std::endian::little, "b is the word's low half");
#define setbvalue(obj, x)                                                      \
  {                                                                            \
    TObject* i_o = (obj);                                                      \
    uint64_t i_w = static_cast<uint32_t>(x);                                   \
    memcpy(&i_o->value, &i_w, sizeof(i_w));                                    \
    i_o->tt = LUA_TBOOLEAN;                                                    \
  }
#define setgcvalue(obj, x, t) \
  { TObject* i_o = (obj); i_o->tt = (t); i_o->value.gc = reinterpret_cast<GCObject*>(x); }
#define setsvalue(obj, x) setgcvalue(obj, x, LUA_TSTRING)
#define setwsvalue(obj, x) setgcvalue(obj, x, LUA_TWSTRING)
#define setuvalue(obj, x) setgcvalue(obj, x, LUA_TUSERDATA)
#define setthvalue(obj, x) setgcvalue(obj, x, LUA_TTHREAD)
#define setclvalue(obj, x) setgcvalue(obj, x, LUA_TFUNCTION)
#define sethvalue(obj, x) setgcvalue(obj, x, LUA_TTABLE)
#define setnilvalue(obj) ((obj)->tt = LUA_TNIL)
#define setobj(obj1, obj2) { const TObject* o2 = (obj2); TObject* o1 = (obj1); o1->tt = o2->tt; o1->value = o2->value; }
// Directional variants kept for readability at call sites.
#define setobjs2s setobj
#define setobj2s setobj
#define setsvalue2s setsvalue
#define setobjt2t setobj
#define setobj2t setobj
#define setobj2n setobj
#define setsvalue2n setsvalue

#define setttype(obj, t) ((obj)->tt = (t))

// Strings: header, then len bytes and a terminating zero byte.
struct TString : GCObject {
  lu_byte reserved;  // index of a reserved word + 1, or 0
  lu_hash hash;
  size_t len;
};
#define getstr(ts) ((char*)((ts) + 1))
#define svalue(o) getstr(tsvalue(o))

// Wide strings: header, then len 16-bit units and a terminating zero unit.
struct TWString : GCObject {
  lu_byte reserved;
  lu_hash hash;
  size_t len;  // in units
};
#define getwstr(ts) ((lua_WChar*)((ts) + 1))
#define wsvalue(o) getwstr(twsvalue(o))

// Full userdata: header, then the block. An odd recorded length marks a boxed pointer.
struct Udata : GCObject {
  Table* metatable;
  size_t len;
  double align_;  // keeps the block aligned for any scalar
};
#define getudatablock(u) (reinterpret_cast<void*>((u) + 1))
#define isboxedpointer(u) (((u)->len & 1) != 0)

// Local variable description of a function prototype.
struct LocVar {
  TString* varname;
  int startpc;  // first point where the variable is active
  int endpc;    // first point where the variable is dead
};

// Function prototype.
struct Proto : GCObject {
  TObject* k;  // constants used by the function
  Instruction* code;
  Proto** p;  // functions defined inside the function
  int* lineinfo;  // map from opcodes to source lines
  LocVar* locvars;
  TString** upvalues;  // upvalue names
  TString* source;
  int sizeupvalues;
  int sizek;
  int sizecode;
  int sizelineinfo;
  int sizep;
  int sizelocvars;
  int lineDefined;
  GCObject* gclist;
  lu_byte nups;  // number of upvalues
  lu_byte numparams;
  lu_byte is_vararg;
  lu_byte maxstacksize;
};

// Upvalue: open while v points into a stack, closed once v points at value.
struct UpVal : GCObject {
  TObject* v;
  TObject value;
};

struct ClosureHeader : GCObject {
  lu_byte isC;
  lu_byte nupvalues;
  lu_byte quick;  // a native's quick entry in luaD_quicknatives (ldo.h), 0 for none; fills padding
  lu_byte coro;   // a coroutine switch its calls take inline (kCoroYield, ldo.h), 0 for none
  GCObject* gclist;
};
static_assert(sizeof(ClosureHeader) == sizeof(GCObject) + sizeof(GCObject*),
              "a closure's fields fill its header's padding: its block size is counted by the collector");

struct CClosure : ClosureHeader {
  lua_CFunction f;
  TObject upvalue[1];
};

struct LClosure : ClosureHeader {
  Proto* p;
  TObject g;  // environment
  UpVal* upvals[1];
};

union Closure {
  CClosure c;
  LClosure l;
};

#define iscfunction(o) (ttype(o) == LUA_TFUNCTION && clvalue(o)->c.isC)
#define isLfunction(o) (ttype(o) == LUA_TFUNCTION && !clvalue(o)->c.isC)

// Tables.
// A node key: a value laid out as TObject, with the chain link in the room a TObject pads.
struct TKey {
  Value value;
  int tt;
  int next;  // index + 1 of the next node of the chain in the same node array, 0 at its end
};

// Nodes stay at 32 bytes: two per cache line.
struct Node {
  TKey i_key;
  TObject i_val;
};

struct Table : GCObject {
  lu_byte flags;  // 1 << p means tag method p is known absent
  lu_byte lsizenode;  // log2 of size of node array
  lu_byte nodepad;  // bytes skipped before node[0] to align it to a node's size
  lu_byte inlinesize;  // array slots in the table's own block, after it; the array is there until resized
  int nodemask;  // sizenode - 1: a hash's main position is one and away
  int sizearray;
  Table* metatable;
  TObject* array;
  Node* node;
  GCObject* gclist;
};

#define lmod(s, size) (static_cast<int>((s) & ((size)-1)))
#define twoto(x) (1 << (x))
#define sizenode(t) (twoto((t)->lsizenode))
static_assert(sizeof(Table) == sizeof(GCObject) + 5 * sizeof(void*),
              "the small fields fill the header's padding: a table's block size is counted by the collector");

extern const TObject luaO_nilobject;

// The floor of log2(x), -1 for 0.
inline int luaO_log2(unsigned int x) { return x ? 31 - __builtin_clz(x) : -1; }
int luaO_int2fb(unsigned int x);
#define fb2int(x) (((x) & 7) << ((x) >> 3))
int luaO_rawequalObj(const TObject* t1, const TObject* t2);
int luaO_str2d(const char* s, lua_Number* result);
int luaO_wstr2d(const lua_WChar* s, lua_Number* result);
const char* luaO_pushvfstring(lua_State* L, const char* fmt, va_list argp);
const char* luaO_pushfstring(lua_State* L, const char* fmt, ...);
void luaO_chunkid(char* out, const char* source, int len);

static_assert(std::endian::native == std::endian::little, "luaO_eightdigits puts the first digit in the lowest byte");

constexpr uint64_t kEightDigits = 100000000;  // 10^8
constexpr uint64_t kZeroDigits = 0x3030303030303030ull;  // '0' in every byte

// The eight decimal digits of u < 10^8, leading zeros included, as the bytes of a word in memory
// order, each digit's value (0 to 9) in its byte: u is split into halves, quarters and single
// digits in lanes of the word at once, each lane divided by a multiply with a reciprocal that is
// exact over the lane's range.
inline uint64_t luaO_eightdigits(uint32_t u) {
  uint64_t x = (u / 10000) | (static_cast<uint64_t>(u % 10000) << 32);
  uint64_t t = ((x * 10486) >> 20) & 0x0000007F0000007Full;  // each lane / 100, exact below 10^4
  x = t | ((x - t * 100) << 16);
  t = ((x * 103) >> 10) & 0x000F000F000F000Full;  // each lane / 10, exact below 100
  return t | ((x - t * 10) << 8);
}

// The number of leading zero digits in the digit values of luaO_eightdigits: its low zero bytes.
inline int luaO_leadingzeros(uint64_t digits) { return digits == 0 ? 7 : __builtin_ctzll(digits) / 8; }

// Writes the digits of u < 10^8 without leading zeros as one word (out has room for eight bytes);
// returns their count.
inline int luaO_eightdigitstext(char* out, uint32_t u) {
  uint64_t digits = luaO_eightdigits(u);
  int lead = luaO_leadingzeros(digits);
  uint64_t text = (digits | kZeroDigits) >> (8 * lead);  // the leading zeros shifted out
  memcpy(out, &text, sizeof text);
  return 8 - lead;
}

// Formats a number as "%.14g" without locale; returns the length written into buf (>= 32 bytes).
int luaO_number2str(char* buf, lua_Number n);

#endif
