// Arithmetic that saturates: numbers read from files (and what is summed from them) stay in
// range whatever the files hold, instead of wrapping or being undefined.
#pragma once
#include <limits>
#include <type_traits>
#include <utility>

// The value (truncated toward zero) clamped to Int's range; not-a-number gives 0.
template <typename Int = int, typename From>
constexpr Int SaturateCast(From value)
{
    static_assert(std::is_integral_v<Int> && std::is_arithmetic_v<From>);
    using TLimits = std::numeric_limits<Int>;
    if constexpr (std::is_integral_v<From>) {
        if (std::cmp_less(value, TLimits::min()))
            return TLimits::min();
        if (std::cmp_greater(value, TLimits::max()))
            return TLimits::max();
    } else {
        // The bounds are powers of two (or one less): in From they are exact, or the maximum
        // rounds up to the power of two above it; either way every value between converts.
        if (value != value)
            return 0;
        if (value <= static_cast<From>(TLimits::min()))
            return TLimits::min();
        if (value >= static_cast<From>(TLimits::max()))
            return TLimits::max();
    }
    return static_cast<Int>(value);
}

// a + b clamped to int's range.
constexpr int SaturatingAdd(int a, int b)
{
    int sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

// a x b clamped to int's range.
constexpr int SaturatingMul(int a, int b)
{
    int product = 0;
    if (!__builtin_mul_overflow(a, b, &product))
        return product;
    return (a < 0) == (b < 0) ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}
