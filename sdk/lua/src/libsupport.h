// Small helpers shared by the script libraries: number views and limits that
// the libraries apply to arguments. Pure C++, no runtime headers.
#ifndef QFLUA_LIBSUPPORT_H
#define QFLUA_LIBSUPPORT_H

#include <bit>
#include <cstdint>
#include <limits>

namespace qflua {

constexpr bool kLittleEndianHost = std::endian::native == std::endian::little;

// The 32-bit integer view of a number: truncate toward zero to 64 bits and keep
// the low 32 bits; values outside the 64-bit range, infinities and NaN give 0.
inline uint32_t IntegerView(double value) {
  constexpr double kTwo63 = 9223372036854775808.0;
  if (!(value > -kTwo63 && value < kTwo63)) return 0;  // also catches NaN
  return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(value)));
}

// A number as a C int the way an index argument is read: truncated toward
// zero and saturated at the int range, so huge values keep their sign.
inline int SaturatedInt(double value) {
  if (value != value) return 0;
  if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

}  // namespace qflua

#endif
