// Binary chunk writer: a prototype in the 32-bit chunk format, whatever the
// host's sizes (int, size and instruction fields are 4 bytes).
#include <cstdint>
#include <cstring>

#include "lopcodes.h"
#include "lstate.h"
#include "lundump.h"

namespace {

constexpr uint8_t kWideStringTag = LUA_TWSTRING;
constexpr int kFieldSize = 4;  // int and size fields of the format, whatever the host's sizes

// Serialises depth first: the header, then the main prototype, with nested prototypes written in
// the middle of their parent, before its code. Nothing is buffered or patched afterwards, so the
// order of the calls is the file layout, and a reader must consume the fields in the same order.
class TChunkWriter {
 public:
  TChunkWriter(lua_State* L, lua_Chunkwriter write, void* data, bool strip)
      : mL(L), mWrite(write), mData(data), mStrip(strip) {}

  void Header() {
    Block(LUA_SIGNATURE, std::strlen(LUA_SIGNATURE));
    Byte(VERSION);
    // Multi-byte fields go out in the host's byte order, so the chunk has to record which one that
    // is.
    Byte(luaU_endianness());
    Byte(kFieldSize);  // int
    Byte(kFieldSize);  // size
    Byte(sizeof(Instruction));
    Byte(SIZE_OP);
    Byte(SIZE_A);
    Byte(SIZE_B);
    Byte(SIZE_C);
    Byte(sizeof(lua_Number));
    Number(TEST_NUMBER);
  }

  // A source equal to the parent's is written as a null string. When stripping, only the outermost
  // prototype gets the placeholder.
  void Function(const Proto* f, const TString* parentSource) {
    if (mStrip && !parentSource)
      StrippedSource();
    else
      String(f->source == parentSource ? nullptr : f->source);
    Int(f->lineDefined);
    Byte(f->nups);
    Byte(f->numparams);
    Byte(f->is_vararg);
    Byte(f->maxstacksize);
    // Stripping writes a count of 0 rather than leaving the field out, so both kinds of chunk
    // parse alike.
    int lines = mStrip ? 0 : f->sizelineinfo;
    Int(lines);
    for (int i = 0; i < lines; i++) Int(f->lineinfo[i]);
    int locals = mStrip ? 0 : f->sizelocvars;
    Int(locals);
    for (int i = 0; i < locals; i++) {
      String(f->locvars[i].varname);
      Int(f->locvars[i].startpc);
      Int(f->locvars[i].endpc);
    }
    int upvalues = mStrip ? 0 : f->sizeupvalues;
    Int(upvalues);
    for (int i = 0; i < upvalues; i++) String(f->upvalues[i]);
    Constants(f);
    Int(f->sizecode);
    // The words written are what luaP_general returns, which need not equal those held in f->code.
    for (int i = 0; i < f->sizecode; i++) Word(luaP_general(f->code[i]));
  }

 private:
  void Block(const void* p, size_t n) { mWrite(mL, p, n, mData); }
  void Byte(int b) {
    char c = static_cast<char>(b);
    Block(&c, 1);
  }
  void Word(uint32_t w) { Block(&w, sizeof w); }
  void Int(int x) { Word(static_cast<uint32_t>(x)); }
  void Number(lua_Number x) { Block(&x, sizeof x); }

  // Size 0 stands for a null string only: an empty one has size 1, and "abc" is written as 4
  // followed by four bytes.
  void String(const TString* s) {
    if (!s) {
      Word(0);
      return;
    }
    size_t size = s->len + 1;  // with the terminating zero
    Word(static_cast<uint32_t>(size));
    Block(getstr(const_cast<TString*>(s)), size);
  }

  void StrippedSource() {
    // Laid out as String would: size 3, then the two characters and the zero.
    static const char kSource[] = "=?";
    Word(sizeof kSource);
    Block(kSource, sizeof kSource);
  }

  void WideString(const TWString* s) {
    size_t count = s->len + 1;  // with the terminating zero unit
    // The count is in units, not bytes: two characters give 3, followed by 3 * sizeof(lua_WChar)
    // bytes.
    Word(static_cast<uint32_t>(count));
    Block(getwstr(const_cast<TWString*>(s)), count * sizeof(lua_WChar));
  }

  void Constants(const Proto* f) {
    Int(f->sizek);
    for (int i = 0; i < f->sizek; i++) {
      const TObject* o = &f->k[i];
      Byte(ttype(o));
      switch (ttype(o)) {
        case LUA_TNUMBER: Number(nvalue(o)); break;
        case LUA_TSTRING: String(tsvalue(o)); break;
        case kWideStringTag: WideString(twsvalue(o)); break;
        default: break;  // nil: the tag alone
      }
    }
    Int(f->sizep);
    // Passes the real source even when stripping, so children that share it still compare equal
    // and write 0.
    for (int i = 0; i < f->sizep; i++) Function(f->p[i], f->source);
  }

  lua_State* mL;
  lua_Chunkwriter mWrite;
  void* mData;
  bool mStrip;
};

}  // namespace

void luaU_dump(lua_State* L, const Proto* Main, lua_Chunkwriter w, void* data) {
  luaU_dumpstrip(L, Main, w, data, 0);
}

void luaU_dumpstrip(lua_State* L, const Proto* Main, lua_Chunkwriter w, void* data, int strip) {
  TChunkWriter writer(L, w, data, strip != 0);
  writer.Header();
  writer.Function(Main, nullptr);
}
