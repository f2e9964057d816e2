// numbers.h: the narrowings every room of the module takes its numbers through, each written
// once: what a 32-bit field keeps of a wider integer or a double, and what a host count holds.
#pragma once

#include "host/vn.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

// An integer argument as the table takes it: its low 32 bits, as a signed value.
inline int32_t commontable_low32(vn_int v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// An integer as a 32-bit field keeps it: saturated at either end.
inline int32_t clamp32(vn_int v) { return static_cast<int32_t>(std::clamp<vn_int>(v, INT32_MIN, INT32_MAX)); }

// A double as a 32-bit field keeps it: truncated toward zero, saturated at either end (the
// infinities too), NaN as 0.
inline int32_t trunc32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    if (v <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// A count of atoms as the host's calls on typed arguments take it (a short): clamped, so that
// a longer list is read in part rather than as a negative count.
inline short short_count(long argc) { return static_cast<short>(std::clamp<long>(argc, 0, SHRT_MAX)); }

// [SECTION] Reading numbers from text
//
// One reader of decimals for every text the module takes numbers from: plain-number files,
// the clipboard's text, the number typed into a view. Each answers a value kept within 32 bits
// and says whether it had to be kept there.

struct number32 {
    int32_t value;
    bool saturated;  // the number lay beyond 32 bits and is kept at the nearer end
};

// One test for a decimal digit, for a byte of text and for a typed character alike.
inline bool is_digit(long c) { return static_cast<unsigned long>(c - '0') < 10; }

// A sign and a magnitude as a 32-bit value: the magnitude beyond the range on its side is
// kept at that end.
inline number32 saturate_magnitude(bool negative, uint64_t magnitude) {
    const uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
    if (magnitude > limit) return {negative ? INT32_MIN : INT32_MAX, true};
    return {static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude)),
            false};
}

namespace numbers_detail {
// Eight digits at once: the first n bytes of x (n from 1 to 8, the first byte lowest) are
// digits; answers their value.
inline uint64_t eight_digits(uint64_t x, int n) {
    x -= 0x3030303030303030ull;
    x <<= 8 * (8 - n);  // the digits to the high end: zeros before them are leading zeros
    x = (x * 10 + (x >> 8)) & 0x00FF00FF00FF00FFull;
    x = (x * 100 + (x >> 16)) & 0x0000FFFF0000FFFFull;
    return (x * 10000 + (x >> 32)) & 0xFFFFFFFFull;
}
// The bytes of x that are no digit, as their high bits. Only the lowest one found is exact
// (a byte below '0' borrows from those after it), which is all that is asked of it.
inline uint64_t nondigits(uint64_t x) {
    return ((x + 0x4646464646464646ull) | (x - 0x3030303030303030ull)) & 0x8080808080808080ull;
}
inline constexpr uint64_t kPow10[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
}  // namespace numbers_detail

// The magnitude of the digits [p, e), more than 18 of them: kept past 32 bits when it is.
uint64_t long_magnitude(const char *p, const char *e);

// The optional sign and the decimal digits at the start of [p, e), however many, the value
// kept within 32 bits. Answers the end of the digits, or null when there is no digit. Plain
// integers are most of what files hold, so the digits are taken eight at a time while eight
// bytes remain before e; up to 18 digits cannot overflow, and longer runs go the slow way.
inline const char *read_integer(const char *p, const char *e, number32 *out) {
    using namespace numbers_detail;
    if (p == e) return nullptr;
    // Without a branch: in a file of signed values the sign is a coin toss.
    const bool negative = *p == '-';
    p += negative || *p == '+';
    const char *digits = p;
    uint64_t v = 0;  // unsigned: past 18 digits it wraps harmlessly before it is read again
    while (e - p >= 8) {
        uint64_t x;
        __builtin_memcpy(&x, p, 8);
        const uint64_t stop = nondigits(x);
        const int n = stop ? __builtin_ctzll(stop) >> 3 : 8;
        if (n == 0) break;
        v = v * kPow10[n] + eight_digits(x, n);
        p += n;
        if (n < 8 || p - digits > 18) break;
    }
    while (p < e && is_digit(*p)) v = v * 10 + static_cast<uint64_t>(*p++ - '0');
    if (p == digits) return nullptr;
    if (p - digits > 18) v = long_magnitude(digits, p);
    *out = saturate_magnitude(negative, v);
    return p;
}

// A decimal as read: 0.DIGITS times 10^whole, its `digits` significant digits from `first`
// up to `last`, the point among them at `point` (null when none is among them); no first digit
// for zero however written.
struct decimal_text {
    bool negative;
    const char *first, *last, *point;
    long digits, whole;
};

// Reads [p, e) whole as a number: a sign, digits with at most one point among or around them
// (at least one digit), then perhaps an exponent (e or E, a sign, digits). The point is '.',
// or ',' as well with decimal_comma. False when [p, e) is no such number.
bool read_decimal_text(const char *p, const char *e, decimal_text *out, bool decimal_comma = false);
// The decimal's integer part, taken toward zero from the digits themselves, so exactly however
// many digits the number has (which a reading through double cannot promise:
// 2.9999999999999999999 is 2), and kept within 32 bits.
number32 decimal_integer(const decimal_text &d);

// Reads [p, e) whole as a number, as read_decimal_text does, and takes it toward zero.
inline bool read_decimal(const char *p, const char *e, number32 *out, bool decimal_comma = false) {
    decimal_text d;
    if (!read_decimal_text(p, e, &d, decimal_comma)) return false;
    *out = decimal_integer(d);
    return true;
}
