// The lexer.
#include "llex.h"

#include <climits>

#include "ldo.h"
#include "lobject.h"
#include "lparser.h"
#include "lstate.h"
#include "lstring.h"
#include "lzio.h"

// The whole lexer works on one character of look-ahead: current holds a character that is read but
// not yet consumed. A reader that succeeds leaves current on the first character after its token,
// which is where the next luaX_lex call starts.
#define next(LS) ((LS)->current = luaZ_getchar((LS)->z))

constexpr int kMaxSrc = 80;  // chunk names in syntax errors are cut to this

// Indexed by token - FIRST_RESERVED, so the order must match enum RESERVED entry for entry: TK_GE
// is 283, and 283 - 257 = 26 selects ">=". The first NUM_RESERVED entries are also the words that
// luaX_init registers.
static const char* const token2string[] = {
    "and", "break", "continue", "do", "else", "elseif", "end", "false", "for", "function", "if", "in",
    "local", "nil", "not", "or", "repeat", "return", "then", "true", "until", "while", "*name", "..",
    "...", "==", ">=", "<=", "~=", "*number", "*string", "*wstring", "<<", ">>", "<eof>"};

constexpr int kFirstWideChar = 255;  // from here on a character cannot stand outside literals
constexpr int kSpaceChar = 32;  // below it (and DEL) characters are control characters
constexpr int kDeleteChar = 127;

// Plain range tests rather than <cctype>, because current may be a 16-bit unit, outside the range
// those functions accept, and because names must not depend on the locale.
static inline bool isAsciiDigit(int c) { return c >= '0' && c <= '9'; }
static inline bool isAsciiAlpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
static inline int hexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Marks the reserved words in the string table. luaX_lex then makes a string from each name it
// reads and gets the marked one back when the text matches, so no separate keyword lookup is
// needed.
void luaX_init(lua_State* L) {
  for (int i = 0; i < NUM_RESERVED; i++) {
    TString* ts = luaS_new(L, token2string[i]);
    luaS_fix(ts);  // reserved words are never collected
    // The index is stored plus one so that 0 can mean an ordinary name: "and" gets 1 and "while"
    // gets 22.
    ts->reserved = static_cast<lu_byte>(i + 1);  // reserved word
  }
}

// A val equal to limit still passes. msg names the things counted, in the plural, since it is put
// into "too many %s".
void luaX_checklimit(LexState* ls, int val, int limit, const char* msg) {
  if (val > limit) {
    msg = luaO_pushfstring(ls->L, "too many %s (limit=%d)", msg, limit);
    luaX_syntaxerror(ls, msg);
  }
}

void luaX_errorline(LexState* ls, const char* s, const char* token, int line) {
  lua_State* L = ls->L;
  char buff[kMaxSrc];
  luaO_chunkid(buff, getstr(ls->source), kMaxSrc);
  luaO_pushfstring(L, "%s:%d: %s near `%s'", buff, line, s, token);
  luaD_throw(L, LUA_ERRSYNTAX);
}

[[noreturn]] static void luaX_error(LexState* ls, const char* s, const char* token) {
  luaX_errorline(ls, s, token, ls->linenumber);
}

// Terminates the token text for use as a C string. The zero is not counted in nbuff, so the text
// itself is unchanged.
static const char* buffertext(LexState* ls) {
  char* b = luaZ_openspace(ls->L, ls->buff, ls->nbuff + 1);
  b[ls->nbuff] = '\0';
  return b;
}

// Reports against the parser's current token ls->t, while luaX_lexerror reports on text still
// being scanned. Literals are shown as buff holds them, so a string appears with its quotes.
void luaX_syntaxerror(LexState* ls, const char* msg) {
  const char* lasttoken;
  switch (ls->t.token) {
    case TK_NAME: lasttoken = getstr(ls->t.seminfo.ts); break;
    case TK_STRING:
    case TK_WSTRING:
    case TK_NUMBER: lasttoken = buffertext(ls); break;
    default: lasttoken = luaX_token2str(ls, ls->t.token); break;
  }
  luaX_error(ls, msg, lasttoken);
}

const char* luaX_token2str(LexState* ls, int token) {
  // A single-character token is its own character code. Its text is built on the Lua stack and
  // takes a slot there, unlike the static names below.
  if (token < FIRST_RESERVED) return luaO_pushfstring(ls->L, "%c", token);
  return token2string[token - FIRST_RESERVED];
}

[[noreturn]] static void luaX_lexerror(LexState* ls, const char* s, int token) {
  // With TK_EOS the message shows "<eof>" instead of the text collected so far. luaX_error does
  // not return, so the next line serves the other tokens only.
  if (token == TK_EOS) luaX_error(ls, s, luaX_token2str(ls, token));
  luaX_error(ls, s, buffertext(ls));
}

// Must be called with current on the newline. Each newline has to pass through here, including
// those inside strings and comments, or later error lines would be wrong. MAX_INT lies below
// INT32_MAX, so the check stops the counter before it can overflow.
static void inclinenumber(LexState* LS) {
  next(LS);  // skip `\n'
  ++LS->linenumber;
  luaX_checklimit(LS, LS->linenumber, MAX_INT, "lines in a chunk");
}

// Resets the scanning state for a new chunk. It does not touch buff or wbuff, which the caller has
// to provide before the first luaX_lex call.
void luaX_setinput(lua_State* L, LexState* LS, ZIO* z, TString* source, int firstchar) {
  LS->L = L;
  LS->lookahead.token = TK_EOS;  // no look-ahead token
  LS->z = z;
  LS->fs = NULL;
  LS->linenumber = 1;
  LS->lastline = 1;
  LS->source = source;
  LS->nestlevel = 0;
  LS->nbuff = 0;
  LS->nwbuff = 0;
  if (firstchar == -2) next(LS);  // read first char
  else LS->current = firstchar;
  // Lets a script start with a "#!" line. The newline is left in current, so luaX_lex counts it
  // and the following line is still number 2.
  if (LS->current == '#') {
    do {  // skip first line
      next(LS);
    } while (LS->current != '\n' && LS->current != EOZ);
  }
}

// Appends one byte of token text.
static inline void save(LexState* LS, int c) {
  // Keeps nbuff below the buffer size after each append. An empty buffer asks for 32 bytes, and
  // the append at nbuff 31 asks for 2 * 32 + 32 = 96.
  if (LS->nbuff + 1 >= luaZ_sizebuffer(LS->buff)) {
    if (luaZ_sizebuffer(LS->buff) > MAX_SIZET / 2) luaX_syntaxerror(LS, "lexical element too long");
    luaZ_openspace(LS->L, LS->buff, 2 * luaZ_sizebuffer(LS->buff) + kMinBufferSize);
  }
  luaZ_buffer(LS->buff)[LS->nbuff++] = static_cast<char>(c);
}

static inline void save_and_next(LexState* LS) {
  save(LS, LS->current);
  next(LS);
}

static void wsave(LexState* LS, int unit) {
  // nwbuff counts units but the buffer size is in bytes, so the room needed, the new unit
  // included, is converted before the comparison.
  size_t bytes = (LS->nwbuff + 1) * sizeof(lua_WChar);
  if (bytes >= luaZ_sizebuffer(&LS->wbuff)) {
    if (luaZ_sizebuffer(&LS->wbuff) > MAX_SIZET / 2) luaX_syntaxerror(LS, "lexical element too long");
    luaZ_openspace(LS->L, &LS->wbuff, 2 * luaZ_sizebuffer(&LS->wbuff) + kMinBufferSize);
  }
  reinterpret_cast<lua_WChar*>(luaZ_buffer(&LS->wbuff))[LS->nwbuff++] = static_cast<lua_WChar>(unit);
}

// Inside ordinary strings a source unit must fit a byte.
static int narrowchar(LexState* LS, int c) {
  // A unit such as 8364 would lose its high bits when save casts it to char, so it is rejected
  // here; wide literals take it unchanged.
  if (c > UCHAR_MAX) luaX_lexerror(LS, "invalid wide char", TK_STRING);
  return c;
}

// Saves the first character untested, so the caller must already know that it belongs to the name.
static void readname(LexState* LS) {
  do {
    save_and_next(LS);
  } while (isAsciiAlpha(LS->current) || isAsciiDigit(LS->current) || LS->current == '_');
}

// With comma set, the caller has already consumed a leading '.', which is put back into the buffer
// so that ".5" converts as a whole. The scan is loose on purpose of luaO_str2d, which has the last
// word: "3e" is collected here and refused there.
static void read_numeral(LexState* LS, int comma, SemInfo* seminfo) {
  LS->nbuff = 0;
  if (comma) save(LS, '.');
  if (!comma && LS->current == '0') {
    save_and_next(LS);
    if (LS->current == 'x') {  // hexadecimal integer: at most 8 digits, 32-bit two's complement
      save_and_next(LS);
      uint32_t value = 0;
      int digits = 0;
      while (digits < 8 && hexValue(LS->current) >= 0) {
        value = value * 16 + static_cast<uint32_t>(hexValue(LS->current));
        save_and_next(LS);
        digits++;
      }
      if (digits == 0) luaX_lexerror(LS, "malformed number", TK_NUMBER);
      // The cast through int32_t gives the upper half of the range negative values: 0x10 is 16,
      // but 0xFFFFFFFF is -1.
      seminfo->r = static_cast<lua_Number>(static_cast<int32_t>(value));
      save(LS, '\0');
      LS->nbuff--;
      return;
    }
  }
  while (isAsciiDigit(LS->current)) save_and_next(LS);
  if (LS->current == '.') {
    save_and_next(LS);
    // Without this test "1..2" would be read as a malformed number; the second dot is saved first
    // so that the message shows both.
    if (LS->current == '.') {
      save_and_next(LS);
      luaX_lexerror(LS, "ambiguous syntax (decimal point x string concatenation)", TK_NUMBER);
    }
  }
  while (isAsciiDigit(LS->current)) save_and_next(LS);
  if (LS->current == 'e' || LS->current == 'E') {
    save_and_next(LS);  // read `E'
    if (LS->current == '+' || LS->current == '-') save_and_next(LS);  // optional exponent sign
    while (isAsciiDigit(LS->current)) save_and_next(LS);
  }
  // luaO_str2d needs a terminated string; stepping nbuff back keeps the zero out of the token's
  // length.
  save(LS, '\0');
  LS->nbuff--;
  if (!luaO_str2d(luaZ_buffer(LS->buff), &seminfo->r)) luaX_lexerror(LS, "malformed number", TK_NUMBER);
}

// Entered with the first '[' consumed and current on the second. A NULL seminfo means a comment:
// ordinary characters are dropped and no string is made. cont counts inner "[[" pairs still open,
// so "[[a[[b]]c]]" ends at the last pair.
static void read_long_string(LexState* LS, SemInfo* seminfo) {
  int cont = 0;
  LS->nbuff = 0;
  save(LS, '[');  // save first `['
  save_and_next(LS);  // pass the second `['
  if (LS->current == '\n') inclinenumber(LS);  // string starts with a newline? skip it
  for (;;) {
    switch (LS->current) {
      case EOZ:
        luaX_lexerror(LS, (seminfo) ? "unfinished long string" : "unfinished long comment", TK_EOS);
      case '[':
        save_and_next(LS);
        if (LS->current == '[') {
          cont++;
          save_and_next(LS);
        }
        continue;
      case ']':
        save_and_next(LS);
        if (LS->current == ']') {
          // A break would leave only the switch, not the loop.
          if (cont == 0) goto endloop;
          cont--;
          save_and_next(LS);
        }
        continue;
      case '\n':
        save(LS, '\n');
        inclinenumber(LS);
        if (!seminfo) LS->nbuff = 0;  // reset buffer to avoid wasting space
        continue;
      default:
        if (seminfo) save(LS, narrowchar(LS, LS->current));
        next(LS);
    }
  }
endloop:
  save_and_next(LS);  // skip the second `]'
  // Drops the two brackets saved at each end: "[[a[[b]]c]]" fills 11 bytes, and the 7 from offset
  // 2 are the value.
  if (seminfo) seminfo->ts = luaS_newlstr(LS->L, luaZ_buffer(LS->buff) + 2, LS->nbuff - 4);
}

// Reads one escape after the backslash; returns the value, or -1 when nothing is produced.
static int read_escape(LexState* LS, int maxhexdigits, int token) {
  switch (LS->current) {
    case 'a': next(LS); return '\a';
    case 'b': next(LS); return '\b';
    case 'f': next(LS); return '\f';
    case 'n': next(LS); return '\n';
    case 'r': next(LS); return '\r';
    case 't': next(LS); return '\t';
    case 'v': next(LS); return '\v';
    case '\n': inclinenumber(LS); return '\n';
    case EOZ: return -1;  // will raise an error next loop
    case 'x': {
      next(LS);
      int value = 0;
      int digits = 0;
      // The digit limit bounds the value: two digits reach 255 for a byte string, four reach 65535
      // for a wide one. Later hex digits are ordinary text.
      while (digits < maxhexdigits && hexValue(LS->current) >= 0) {
        value = value * 16 + hexValue(LS->current);
        next(LS);
        digits++;
      }
      // Without digits the x stands for itself, so "\xg" yields "xg".
      return digits == 0 ? 'x' : value;
    }
    default: {
      if (!isAsciiDigit(LS->current)) {
        int c = LS->current;  // handles \\, \", \', and \?
        next(LS);
        return c;
      }
      int c = 0;
      int i = 0;
      // Takes at most three decimal digits: "\0651" gives 65, the letter A, followed by a plain 1.
      // "\300" exceeds 255 and is an error.
      do {
        c = 10 * c + (LS->current - '0');
        next(LS);
      } while (++i < 3 && isAsciiDigit(LS->current));
      if (c > UCHAR_MAX) luaX_lexerror(LS, "escape sequence too large", token);
      return c;
    }
  }
}

// del is the opening quote, so the other kind of quote is plain text inside the string.
static void read_string(LexState* LS, int del, SemInfo* seminfo) {
  LS->nbuff = 0;
  save_and_next(LS);
  while (LS->current != del) {
    switch (LS->current) {
      case EOZ: luaX_lexerror(LS, "unfinished string", TK_EOS);
      case '\n': luaX_lexerror(LS, "unfinished string", TK_STRING);
      case '\\': {
        next(LS);  // do not save the `\'
        int c = read_escape(LS, 2, TK_STRING);
        if (c >= 0) save(LS, c);
        break;
      }
      default: save(LS, narrowchar(LS, LS->current)); next(LS);
    }
  }
  save_and_next(LS);  // skip delimiter
  // Both quotes are in the buffer for error messages and are cut off here: 'ab' fills 4 bytes, and
  // its value is the 2 from offset 1.
  seminfo->ts = luaS_newlstr(LS->L, luaZ_buffer(LS->buff) + 1, LS->nbuff - 2);
}

// A wide literal: the `L' is in the buffer, the current character is the opening quote.
static void read_wstring(LexState* LS, SemInfo* seminfo) {
  // The value is collected in wbuff alone. buff receives each unit cut to a byte, just to give
  // error messages some text.
  LS->nwbuff = 0;
  save_and_next(LS);
  while (LS->current != '"') {
    switch (LS->current) {
      case EOZ: luaX_lexerror(LS, "unfinished string", TK_EOS);
      case '\n': luaX_lexerror(LS, "unfinished string", TK_WSTRING);
      case '\\': {
        next(LS);
        int c = read_escape(LS, 4, TK_WSTRING);
        if (c >= 0) {
          wsave(LS, c);
          save(LS, c);
        }
        break;
      }
      default:
        wsave(LS, LS->current);
        save(LS, LS->current);
        next(LS);
    }
  }
  save_and_next(LS);  // skip delimiter
  seminfo->tws = luaS_newlwstr(LS->L, reinterpret_cast<lua_WChar*>(luaZ_buffer(&LS->wbuff)), LS->nwbuff);
}

// Returns a single character as its own code and other tokens as values from FIRST_RESERVED up.
// seminfo is filled only for names, numbers and strings. Blanks and comments go round the loop
// again.
int luaX_lex(LexState* LS, SemInfo* seminfo) {
  for (;;) {
    switch (LS->current) {
      case '\n': {
        inclinenumber(LS);
        continue;
      }
      case '-': {
        next(LS);
        if (LS->current != '-') return '-';
        // else is a comment
        next(LS);
        // The comma expression reads a second character only after a first '['. If that is not '['
        // too, the short comment goes on from it. A short comment leaves its newline for the main
        // loop to count.
        if (LS->current == '[' && (next(LS), LS->current == '[')) {
          read_long_string(LS, NULL);  // long comment
        } else {  // short comment
          while (LS->current != '\n' && LS->current != EOZ) next(LS);
        }
        continue;
      }
      case '[': {
        next(LS);
        if (LS->current != '[') return '[';
        read_long_string(LS, seminfo);
        return TK_STRING;
      }
      case '=': {
        next(LS);
        if (LS->current != '=') return '=';
        next(LS);
        return TK_EQ;
      }
      case '<': {
        next(LS);
        if (LS->current == '<') {
          next(LS);
          return TK_SHL;
        }
        if (LS->current != '=') return '<';
        next(LS);
        return TK_LE;
      }
      case '>': {
        next(LS);
        if (LS->current == '>') {
          next(LS);
          return TK_SHR;
        }
        if (LS->current != '=') return '>';
        next(LS);
        return TK_GE;
      }
      case '~': {
        next(LS);
        if (LS->current != '=') return '~';
        next(LS);
        return TK_NE;
      }
      case '"':
      case '\'': {
        read_string(LS, LS->current, seminfo);
        return TK_STRING;
      }
      case '.': {
        next(LS);
        if (LS->current == '.') {
          next(LS);
          if (LS->current == '.') {
            next(LS);
            return TK_DOTS;  // ...
          }
          return TK_CONCAT;  // ..
        }
        if (!isAsciiDigit(LS->current)) return '.';
        read_numeral(LS, 1, seminfo);
        return TK_NUMBER;
      }
      // Nothing is consumed, so further calls keep returning TK_EOS.
      case EOZ: return TK_EOS;
      case '\t':
      case '\v':
      case '\f':
      // A carriage return is a mere blank, so a "\r\n" pair counts as one line.
      case '\r':
      case ' ': {
        next(LS);
        continue;
      }
      default: {
        int c = LS->current;
        if (isAsciiDigit(c)) {
          read_numeral(LS, 0, seminfo);
          return TK_NUMBER;
        }
        if (isAsciiAlpha(c) || c == '_') {  // identifier, reserved word or wide literal
          LS->nbuff = 0;
          if (c == 'L') {
            save_and_next(LS);
            if (LS->current == '"') {
              read_wstring(LS, seminfo);
              return TK_WSTRING;
            }
            // The L is already saved, and readname does not test its first character: without this
            // check "L+1" would take the plus into the name.
            if (isAsciiAlpha(LS->current) || isAsciiDigit(LS->current) || LS->current == '_') readname(LS);
          } else {
            readname(LS);
          }
          TString* ts = luaS_newlstr(LS->L, luaZ_buffer(LS->buff), LS->nbuff);
          // Undoes the + 1 of luaX_init: "and" holds 1 and becomes 257, which is TK_AND.
          if (ts->reserved > 0) return ts->reserved - 1 + FIRST_RESERVED;  // reserved word?
          seminfo->ts = ts;
          return TK_NAME;
        }
        // Rejecting 255 and above keeps the codes returned below under FIRST_RESERVED, so a
        // character cannot be mistaken for a named token.
        if (c >= kFirstWideChar) luaX_error(LS, "invalid wide char", luaO_pushfstring(LS->L, "char(%d)", c));
        if (c < kSpaceChar || c == kDeleteChar) luaX_error(LS, "invalid control char", luaO_pushfstring(LS->L, "char(%d)", c));
        next(LS);
        return c;  // single-char tokens (+ - / ...)
      }
    }
  }
}
