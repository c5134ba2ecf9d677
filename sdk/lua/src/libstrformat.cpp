// Quoted literals for %Q and the escape decoder behind string.lualex.
#include "libstrformat.h"

#include <cctype>
#include <cstdio>

namespace qflua {
namespace {

// The escape letter of a control character that has one, else 0.
char ControlEscape(unsigned c) {
  switch (c) {
    case 7: return 'a';
    case 8: return 'b';
    case 9: return 't';
    case 10: return 'n';
    case 11: return 'v';
    case 12: return 'f';
    case 13: return 'r';
    default: return 0;
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void AppendHex(std::string& out, unsigned value, int digits) {
  char buf[8];
  int n = std::snprintf(buf, sizeof buf, digits == 2 ? "\\x%02x" : "\\x%04x", value);
  out.append(buf, static_cast<size_t>(n));
}

// Appends one character of a quoted literal; returns false when it needs a hex escape.
bool AppendPlain(std::string& out, unsigned c) {
  if (char e = ControlEscape(c)) {
    out += '\\';
    out += e;
    return true;
  }
  if (c == '"' || c == '\\') {
    out += '\\';
    out += static_cast<char>(c);
    return true;
  }
  if (c < 256 && std::isprint(static_cast<int>(c))) {
    out += static_cast<char>(c);
    return true;
  }
  return false;
}

void PutChar(std::string& out, unsigned c, bool wide) {
  out += static_cast<char>(c & 0xFF);
  if (wide) out += '\0';
}

}  // namespace

void AppendQuotedBytes(std::string& out, const char* s, size_t len) {
  out += '"';
  for (size_t i = 0; i < len; i++) {
    unsigned c = static_cast<unsigned char>(s[i]);
    if (!AppendPlain(out, c)) AppendHex(out, c, 2);
  }
  out += '"';
}

void AppendQuotedUnits(std::string& out, const char16_t* units, size_t len) {
  out += "L\"";
  for (size_t i = 0; i < len; i++) {
    unsigned u = units[i];
    // A unit of 256 or more, or one whose low byte is not printable, is escaped.
    bool low = u < 256;
    if (!low || !AppendPlain(out, u)) AppendHex(out, u, 4);
  }
  out += '"';
}

std::string DecodeEscapes(const char* s, size_t len, bool wide) {
  std::string out;
  out.reserve(wide ? 2 * len : len);
  size_t i = 0;
  while (i < len) {
    char c = s[i++];
    if (c != '\\') {
      PutChar(out, static_cast<unsigned char>(c), wide);
      continue;
    }
    if (i == len) {  // a trailing backslash escapes the terminating zero
      PutChar(out, 0, wide);
      break;
    }
    char e = s[i];
    switch (e) {
      case 'a': PutChar(out, 7, wide); i++; continue;
      case 'b': PutChar(out, 8, wide); i++; continue;
      case 'f': PutChar(out, 12, wide); i++; continue;
      case 'n': PutChar(out, 10, wide); i++; continue;
      case 'r': PutChar(out, 13, wide); i++; continue;
      case 't': PutChar(out, 9, wide); i++; continue;
      case 'v': PutChar(out, 11, wide); i++; continue;
      default: break;
    }
    if (e >= '0' && e <= '9') {
      unsigned value = 0;
      for (int k = 0; k < 3 && i < len && s[i] >= '0' && s[i] <= '9'; k++) value = value * 10 + (s[i++] - '0');
      PutChar(out, value % 256, wide);
      continue;
    }
    if (e == 'x' && i + 1 < len && HexValue(s[i + 1]) >= 0) {
      i++;
      unsigned value = 0;
      int maxDigits = wide ? 4 : 2;
      for (int k = 0; k < maxDigits && i < len && HexValue(s[i]) >= 0; k++) value = value * 16 + HexValue(s[i++]);
      out += static_cast<char>(value & 0xFF);
      if (wide) out += static_cast<char>((value >> 8) & 0xFF);
      continue;
    }
    PutChar(out, static_cast<unsigned char>(e), wide);  // any other character stands for itself
    i++;
  }
  return out;
}

}  // namespace qflua
