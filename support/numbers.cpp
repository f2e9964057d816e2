// numbers.cpp: the exact decimal reader and the long integers (numbers.h).
#include "support/numbers.h"

uint64_t long_magnitude(const char *p, const char *e) {
    while (p < e && *p == '0') ++p;
    if (e - p > 10) return UINT64_MAX;  // at least 10^10
    uint64_t v = 0;
    for (; p < e; ++p) v = v * 10 + static_cast<uint64_t>(*p - '0');
    return v;
}

bool read_decimal_text(const char *p, const char *e, decimal_text *out, bool decimal_comma) {
    bool negative = false;
    if (p < e && (*p == '-' || *p == '+')) negative = *p++ == '-';
    auto is_point = [decimal_comma](char c) { return c == '.' || (decimal_comma && c == ','); };
    // Significant digits: leading zeros dropped; `point` counts those before the point.
    const char *first = nullptr, *point_at = nullptr;
    long digits = 0, point = 0;
    bool seen_point = false, any = false;
    for (; p < e; ++p) {
        if (is_digit(*p)) {
            any = true;
            if (!first && *p == '0') {
                if (seen_point) --point;  // a zero after the point moves the point left
                continue;
            }
            if (!first) first = p;
            ++digits;
            if (!seen_point) ++point;
        } else if (is_point(*p) && !seen_point) {
            seen_point = true;
            point_at = p;
        } else {
            break;
        }
    }
    if (!any) return false;
    const char *last = p;
    long exponent = 0;
    if (p < e && (*p == 'e' || *p == 'E')) {
        ++p;
        bool minus = false;
        if (p < e && (*p == '-' || *p == '+')) minus = *p++ == '-';
        if (p == e || !is_digit(*p)) return false;
        for (; p < e && is_digit(*p); ++p)
            exponent = std::min(exponent * 10 + (*p - '0'), 1000000000L);  // past any length
        if (minus) exponent = -exponent;
    }
    if (p != e) return false;
    // A point before the first significant digit is not among them.
    if (point_at && first && point_at < first) point_at = nullptr;
    *out = {negative, first, last, point_at, digits, point + exponent};
    return true;
}

number32 decimal_integer(const decimal_text &d) {
    // The integer part has `whole` digits; past the last digit it goes on in zeros (1.5e3).
    if (!d.first || d.whole <= 0) return {0, false};
    if (d.whole > 10) return saturate_magnitude(d.negative, UINT64_MAX);  // at least 10^10
    uint64_t magnitude = 0;
    long taken = 0;
    for (const char *q = d.first; taken < d.whole; ++taken) {
        if (q == d.point) ++q;
        const bool digit = taken < d.digits && q < d.last;
        magnitude = magnitude * 10 + (digit ? static_cast<uint64_t>(*q++ - '0') : 0);
    }
    return saturate_magnitude(d.negative, magnitude);
}
