/*
 * Checks the conversion that clamps a number to the range of the target type instead of wrapping.
 * Reals are cut toward zero first and NaN gives the caller's default; integers are compared across
 * widths and signedness. The tables sit on the edges of the ranges, where an off-by-one or a
 * rounded limit would show.
 */
#include "engine/core/Saturate.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

using engine::saturate;

TEST(Saturate, RealsClampTruncateAndNaNGivesTheDefault) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    // One input serves two targets: 2147483648.0 still fits 64 bits but is one past the int range,
    // so only the int result clamps.
    const struct {
        double value;
        int64_t asInt64;
        int asInt;
    } cases[] = {
        {0.0, 0, 0},
        {-7.9, -7, -7},
        {7.9, 7, 7},
        {2147483647.0, 2147483647, INT32_MAX},
        {2147483647.9, 2147483647, INT32_MAX},
        {2147483648.0, 2147483648LL, INT32_MAX},
        {-2147483648.0, -2147483648LL, INT32_MIN},
        {-2147483649.0, -2147483649LL, INT32_MIN},
        {9223372036854774784.0, 9223372036854774784LL, INT32_MAX},  // the largest double below 2^63
        {9223372036854775808.0, INT64_MAX, INT32_MAX},              // 2^63
        {-9223372036854775808.0, INT64_MIN, INT32_MIN},
        {1e300, INT64_MAX, INT32_MAX},
        {-inf, INT64_MIN, INT32_MIN},
        {inf, INT64_MAX, INT32_MAX},
        {nan, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(saturate<int64_t>(c.value, int64_t(-1)), c.asInt64);
        EXPECT_EQ(saturate<int>(c.value, -1), c.asInt);
        // As a float, 2147483647.0 rounds up to 2147483648, beyond the int range, and must still
        // come out as INT32_MAX.
        EXPECT_EQ(saturate<int>(static_cast<float>(c.value), -1), c.asInt);
    }
    EXPECT_EQ(saturate<int>(nan), 0);
    EXPECT_EQ(saturate<unsigned>(-3.5), 0u);
}

TEST(Saturate, IntegersClampAcrossWidthsAndSignedness) {
    EXPECT_EQ(saturate<int>(int64_t(INT32_MAX) + 1), INT32_MAX);
    EXPECT_EQ(saturate<int>(int64_t(INT32_MIN) - 1), INT32_MIN);
    EXPECT_EQ(saturate<int>(-5LL), -5);
    EXPECT_EQ(saturate<int>(int64_t(INT32_MAX) * 3 + 7), INT32_MAX);  // a cast would wrap to a small number
    EXPECT_EQ(saturate<int64_t>(UINT64_MAX), INT64_MAX);
    EXPECT_EQ(saturate<unsigned>(-1), 0u);
    EXPECT_EQ(saturate<uint8_t>(300), 255);
    // In a mixed comparison C++ converts a negative signed value to a huge unsigned one, so the
    // sign has to be handled before the limits are compared.
    EXPECT_EQ(saturate<uint64_t>(INT64_MIN), 0u);
    EXPECT_EQ(saturate<uint64_t>(INT64_MAX), uint64_t(INT64_MAX));
    static_assert(saturate<short>(100000) == SHRT_MAX, "usable in constant expressions");
}
