// Saturating conversion to an integer type: the one place where a wider or floating number is narrowed.
//
// Converting a floating value outside the target's range (or NaN) is undefined behaviour, and plain casts
// between integer types wrap; numbers from files, hosts and scripts must do neither. Header only.
#pragma once

#include <limits>
#include <type_traits>

namespace engine {

namespace detail {

// a < b for integers of any signedness, without the usual arithmetic conversions changing the answer.
template <typename A, typename B>
constexpr bool integerLess(A a, B b) {
    if constexpr (std::is_signed<A>::value == std::is_signed<B>::value)
        return a < b;
    else if constexpr (std::is_signed<A>::value)
        return a < 0 || static_cast<std::make_unsigned_t<A>>(a) < b;
    else
        return b > 0 && a < static_cast<std::make_unsigned_t<B>>(b);
}

}  // namespace detail

// `value` as a To: clamped to To's range, a fraction truncated toward zero, NaN gives `nanValue`.
template <typename To, typename From>
constexpr To saturate(From value, To nanValue = To()) {
    static_assert(std::is_integral<To>::value, "saturate converts to an integer type");
    static_assert(std::is_arithmetic<From>::value, "saturate converts from a number");
    using Limits = std::numeric_limits<To>;
    if constexpr (std::is_floating_point<From>::value) {
        if (value != value) return nanValue;
        // To's ends are -2^k and 2^k - 1; the latter may round up to 2^k as a From, which is out of range
        // as well, so >= is right either way.
        if (value >= static_cast<From>(Limits::max())) return Limits::max();
        if (value <= static_cast<From>(Limits::min())) return Limits::min();
        return static_cast<To>(value);
    } else {
        (void)nanValue;
        if (detail::integerLess(Limits::max(), value)) return Limits::max();
        if (detail::integerLess(value, Limits::min())) return Limits::min();
        return static_cast<To>(value);
    }
}

}  // namespace engine
