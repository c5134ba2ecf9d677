// Binary chunk reader. The whole chunk is read into memory first, so that
// every count and length is checked against the bytes that remain before
// anything is allocated for it.
#include "lundump.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "ldebug.h"
#include "lfunc.h"
#include "lmem.h"
#include "lopcodes.h"
#include "lstring.h"

namespace {

constexpr size_t kReadBlock = 4096;
constexpr size_t kIntSize = 4;      // int, size and instruction fields of the format
constexpr size_t kNumberSize = 8;

// Walks the chunk once, front to back: mP moves forward over the caller's bytes until mEnd. Chunk
// reads the header, then the main function, and Function recurses through Constants for nested
// ones. The reader keeps pointers into data, so that string must outlive it unchanged.
class TChunkReader {
 public:
  TChunkReader(lua_State* L, const std::string& data, const char* name)
      : mL(L), mP(reinterpret_cast<const unsigned char*>(data.data())), mEnd(mP + data.size()), mName(name) {}

  Proto* Chunk() {
    Header();
    return Function(nullptr, true);
  }

 private:
  [[noreturn]] void EndOfFile() { luaG_runerror(mL, "unexpected end of file in %s", mName); }
  size_t Remaining() const { return static_cast<size_t>(mEnd - mP); }
  // Compares lengths instead of forming mP + n, which for a large n would point past the buffer.
  void Need(size_t n) {
    if (Remaining() < n) EndOfFile();
  }

  int Byte() {
    Need(1);
    return *mP++;
  }

  // n bytes in the writer's order, returned in the host's order.
  void Field(void* out, size_t n) {
    Need(n);
    unsigned char* o = static_cast<unsigned char*>(out);
    // With mSwap set, the bytes 00 00 00 05 are stored as 05 00 00 00, which a little-endian host
    // reads as 5.
    if (mSwap)
      for (size_t i = 0; i < n; i++) o[i] = mP[n - 1 - i];
    else
      std::memcpy(o, mP, n);
    mP += n;
  }

  uint32_t Word() {
    uint32_t w;
    Field(&w, kIntSize);
    return w;
  }

  int Int() {
    int32_t x = static_cast<int32_t>(Word());
    // Rejecting negatives here lets callers cast the result to size_t for their bounds checks.
    if (x < 0) luaG_runerror(mL, "bad integer in %s", mName);
    return x;
  }

  // A count of elements that need at least minBytes each in what remains.
  int Count(size_t minBytes) {
    int n = Int();
    // Dividing avoids a product that could overflow. With 30 bytes left and 12 per element, 30 /
    // 12 gives 2, so a count of 3 is refused.
    if (minBytes > 0 && static_cast<size_t>(n) > Remaining() / minBytes) EndOfFile();
    return n;
  }

  lua_Number Number() {
    lua_Number x;
    Field(&x, kNumberSize);
    return x;
  }

  // A string field; null when absent (size 0) and absence is allowed.
  TString* String(bool mayBeAbsent) {
    // The size includes one trailing byte that is left out of the string: size 6 makes 5
    // characters and advances 6 bytes. An empty string therefore has size 1, distinct from the
    // absent 0.
    uint32_t size = Word();
    if (size == 0) {
      if (mayBeAbsent) return nullptr;
      luaG_runerror(mL, "bad string in %s", mName);
    }
    Need(size);
    TString* s = luaS_newlstr(mL, reinterpret_cast<const char*>(mP), size - 1);
    mP += size;
    return s;
  }

  TWString* WideString() {
    uint32_t count = Word();
    if (count == 0) luaG_runerror(mL, "bad string in %s", mName);
    if (count > Remaining() / 2) EndOfFile();
    // Units are copied one at a time so that each is put in host order. The last is dropped: a
    // count of 3 takes 6 bytes and makes 2 units.
    std::u16string units(count, u'\0');
    for (uint32_t i = 0; i < count; i++) {
      uint16_t u;
      Field(&u, 2);
      units[i] = static_cast<char16_t>(u);
    }
    return luaS_newlwstr(mL, units.data(), count - 1);
  }

  void Signature() {
    for (const char* s = LUA_SIGNATURE; *s; s++)
      if (Byte() != static_cast<unsigned char>(*s)) luaG_runerror(mL, "bad signature in %s", mName);
  }

  void TestSize(int expected, const char* what) {
    int r = Byte();
    if (r != expected)
      luaG_runerror(mL, "virtual machine mismatch in %s: size of %s is %d but read %d", mName, what, expected, r);
  }

  void Header() {
    Signature();
    int version = Byte();
    if (version > VERSION)
      luaG_runerror(mL, "%s too new: read version %d.%d; expected at most %d.%d", mName, version / 16,
                    version % 16, VERSION / 16, VERSION % 16);
    if (version < VERSION0)
      luaG_runerror(mL, "%s too old: read version %d.%d; expected at least %d.%d", mName, version / 16,
                    version % 16, VERSION0 / 16, VERSION0 % 16);
    // Must come before the first field wider than a byte, since Field depends on it; everything
    // read up to here is single bytes.
    mSwap = luaU_endianness() != Byte();
    TestSize(kIntSize, "int");
    // The format's size fields take four bytes even where the host's size_t has eight, hence the
    // constant and not sizeof.
    TestSize(kIntSize, "size_t");
    TestSize(sizeof(Instruction), "Instruction");
    TestSize(SIZE_OP, "OP");
    TestSize(SIZE_A, "A");
    TestSize(SIZE_B, "B");
    TestSize(SIZE_C, "C");
    TestSize(kNumberSize, "number");
    // Tests byte order and number representation together; the negated range also refuses NaN.
    lua_Number x = Number();
    // only the integer part counts: the last bits of the fraction may differ
    if (!(x >= 31415926.0 && x < 31415927.0)) luaG_runerror(mL, "unknown number format in %s", mName);
  }

  void Lines(Proto* f) {
    int n = Count(kIntSize);
    f->lineinfo = luaM_newvector(mL, n, int);
    f->sizelineinfo = n;
    for (int i = 0; i < n; i++) f->lineinfo[i] = static_cast<int32_t>(Word());
  }

  void Locals(Proto* f) {
    int n = Count(3 * kIntSize);
    f->locvars = luaM_newvector(mL, n, LocVar);
    // Cleared before the size is set, because String creates objects and can raise an error
    // midway; a partly read list then holds nulls, not uninitialized pointers.
    for (int i = 0; i < n; i++) f->locvars[i] = LocVar{nullptr, 0, 0};
    f->sizelocvars = n;
    for (int i = 0; i < n; i++) {
      f->locvars[i].varname = String(false);
      f->locvars[i].startpc = Int();
      f->locvars[i].endpc = Int();
    }
  }

  void Upvalues(Proto* f) {
    int n = Int();
    // Names are either left out entirely or given for every upvalue, so nups must already have
    // been read.
    if (n != 0 && n != f->nups) luaG_runerror(mL, "bad nupvalues in %s: read %d; expected %d", mName, n, f->nups);
    if (static_cast<size_t>(n) > Remaining() / kIntSize) EndOfFile();
    f->upvalues = luaM_newvector(mL, n, TString*);
    for (int i = 0; i < n; i++) f->upvalues[i] = nullptr;
    f->sizeupvalues = n;
    for (int i = 0; i < n; i++) f->upvalues[i] = String(false);
  }

  void Constants(Proto* f) {
    // One byte is the least a constant takes: a nil is its type tag alone, and its slot is already
    // nil.
    int n = Count(1);
    f->k = luaM_newvector(mL, n, TObject);
    for (int i = 0; i < n; i++) setnilvalue(&f->k[i]);
    f->sizek = n;
    for (int i = 0; i < n; i++) {
      TObject* o = &f->k[i];
      int t = Byte();
      switch (t) {
        case LUA_TNIL: break;
        case LUA_TNUMBER: setnvalue(o, Number()); break;
        case LUA_TSTRING: setsvalue(o, String(false)); break;
        case LUA_TWSTRING: setwsvalue(o, WideString()); break;
        default: luaG_runerror(mL, "bad constant type (%d) in %s", t, mName);
      }
    }
    int np = Count(1);
    f->p = luaM_newvector(mL, np, Proto*);
    for (int i = 0; i < np; i++) f->p[i] = nullptr;
    f->sizep = np;
    // The child is given f->source for when its own is absent, so the source must be set before
    // this call.
    for (int i = 0; i < np; i++) f->p[i] = Function(f->source, false);
  }

  void Code(Proto* f) {
    int n = Count(kIntSize);
    f->code = luaM_newvector(mL, n, Instruction);
    f->sizecode = n;
    for (int i = 0; i < n; i++) f->code[i] = Word();
  }

  Proto* Function(TString* parentSource, bool isMain) {
    Proto* f = luaF_newproto(mL);
    f->source = String(true);
    if (!f->source) f->source = isMain ? luaS_newliteral(mL, "=?") : parentSource;
    f->lineDefined = Int();
    f->nups = static_cast<lu_byte>(Byte());
    f->numparams = static_cast<lu_byte>(Byte());
    f->is_vararg = static_cast<lu_byte>(Byte());
    f->maxstacksize = static_cast<lu_byte>(Byte());
    Lines(f);
    Locals(f);
    Upvalues(f);
    Constants(f);
    Code(f);
    // Error positions index the line information by instruction; the main function's closure
    // is made without upvalues.
    bool linesFit = f->sizelineinfo == 0 || f->sizelineinfo == f->sizecode;
    // luaG_checkcode runs last, only once the line table is known to fit the code.
    if (!linesFit || (isMain && f->nups != 0) || !luaG_checkcode(f)) luaG_runerror(mL, "bad code in %s", mName);
    // Follows the check, which thus sees the instructions as read. Nested functions have been
    // through both steps by now, as Constants finishes them first.
    luaP_specialize(f);
    return f;
  }

  lua_State* mL;
  const unsigned char* mP;
  const unsigned char* mEnd;
  const char* mName;
  bool mSwap = false;
};

}  // namespace

Proto* luaU_undump(lua_State* L, ZIO* Z, Mbuffer* buff) {
  (void)buff;
  const char* s = zname(Z);
  // The name serves error messages: "@a.lua" becomes "a.lua", and a name starting with the
  // signature's first byte is replaced.
  const char* name = s;
  if (*s == '@' || *s == '=')
    name = s + 1;
  else if (*s == LUA_SIGNATURE[0])
    name = "binary string";
  std::string data;
  char block[kReadBlock];
  for (;;) {
    // luaZ_read returns how many bytes it could not supply. A 5000-byte chunk appends 4096, then
    // 904 with 3192 missing, which ends the loop.
    size_t missing = luaZ_read(Z, block, sizeof block);
    data.append(block, sizeof block - missing);
    if (missing) break;
  }
  TChunkReader reader(L, data, name);
  return reader.Chunk();
}

int luaU_endianness(void) {
  const int x = 1;
  // The lowest-addressed byte of 1 is 1 on a little-endian host and 0 on a big-endian one.
  return *reinterpret_cast<const char*>(&x);
}
