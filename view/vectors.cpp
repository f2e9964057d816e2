// vectors.cpp: the view's vector passes and their variants, as engine/scan.cpp makes the
// scans': each pass is written once, as plain loops the compiler vectorises, and forced inline
// into one small entry per vector unit whose target attribute lets the compiler use that unit.
#include "view/vectors.h"

#include "engine/scan.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#define VECTOR_INLINE [[gnu::always_inline]] inline

namespace {

// v + d in 32-bit lanes: overflow is the sum's sign differing from both v's and d's, and then
// the end on v's side.
VECTOR_INLINE void shift_body(int32_t *run, int64_t n, int32_t d) {
    for (int64_t i = 0; i < n; ++i) {
        int32_t v = run[i];
        auto r = static_cast<int32_t>(static_cast<uint32_t>(v) + static_cast<uint32_t>(d));
        int32_t end = (v >> 31) ^ INT32_MAX;
        run[i] = ((v ^ r) & (d ^ r)) < 0 ? end : r;
    }
}

// A third in double: the sum of three int32 is exact, and its third lies at least 1/6 from
// any half it is not, far beyond the product's error.
VECTOR_INLINE void smooth3_body(const int32_t *in, int32_t *out, int64_t count) {
    constexpr double third = 1.0 / 3.0;
    for (int64_t k = 0; k < count; ++k) {
        double t = (double(in[k - 1]) + double(in[k]) + double(in[k + 1])) * third;
        out[k] = static_cast<int32_t>(t + (t < 0 ? -0.5 : 0.5));
    }
}

// The differences in lanes, then their running sum, which waits on itself but costs one
// addition an index.
VECTOR_INLINE int64_t window_body(const int32_t *in, const int32_t *out, int64_t *to, int64_t len,
                                  int64_t sum) {
    if (in && out)
        for (int64_t k = 0; k < len; ++k) to[k] = int64_t{in[k]} - out[k];
    else if (in)
        for (int64_t k = 0; k < len; ++k) to[k] = in[k];
    else if (out)
        for (int64_t k = 0; k < len; ++k) to[k] = -int64_t{out[k]};
    else
        std::fill(to, to + len, 0);
    for (int64_t k = 0; k < len; ++k) to[k] = sum += to[k];
    return sum;
}

// Below 2^50 a sum becomes a double exactly by adding it to the bits of 1.5 * 2^52.
constexpr double kMagic = 0x1.8p52;
VECTOR_INLINE double exact_double(int64_t v) {
    return std::bit_cast<double>(v + std::bit_cast<int64_t>(kMagic)) - kMagic;
}

// For an odd c the quotient sum / c never lies on a half (2 sum is even, c (2k + 1) odd), and
// lies at least 1/2c > 2^-20 from every half. Below 2^51 a sum becomes a double exactly by
// adding it to the bits of 1.5 * 2^52, and the product by the rounded 1 / c is within 2^-21
// of the quotient (at most 2^31 in size, relative error 2^-52); so it rounds to the same
// integer as the quotient, and adding 1.5 * 2^52 rounds it to the nearest in lanes of
// doubles. That nearest is the one halves away from zero would give, as there are no halves.
VECTOR_INLINE void means_body(const int64_t *sums, int32_t *out, int64_t count, int64_t c) {
    const double r = 1.0 / static_cast<double>(c);
    for (int64_t k = 0; k < count; ++k) out[k] = static_cast<int32_t>((exact_double(sums[k]) * r + kMagic) - kMagic);
}

// The quotient divided in double is within 2^-22 of the true one (half a unit at 2^31), which
// lies on a half exactly (then the division is exact too) or at least 1/2c > 2^-20 from it;
// so adding a half toward its sign, which rounds by at most 2^-22 more, leaves it on the same
// side of the integer the rounding makes, and truncation gives that integer.
VECTOR_INLINE void divide_body(const int64_t *sums, int32_t *out, int64_t count, int64_t c, int64_t dc) {
    // Blocks of 32-bit indexes, which become doubles in lanes where 64-bit ones do not.
    const double d = static_cast<double>(dc);
    for (int64_t b = 0; b < count; b += INT32_MAX) {
        const auto len = static_cast<int32_t>(std::min<int64_t>(count - b, INT32_MAX));
        const double c0 = static_cast<double>(c + dc * b);
        const int64_t *s = sums + b;
        int32_t *o = out + b;
        for (int32_t k = 0; k < len; ++k) {
            double t = exact_double(s[k]) / (c0 + d * static_cast<double>(k));
            o[k] = static_cast<int32_t>(t + (t < 0 ? -0.5 : 0.5));
        }
    }
}

// The lanes' carries as in grafel_ramp_step: rem + r, less div where that reaches div (then
// one more for the value); the sum may wrap in 32 bits, the difference is exact since the
// true remainder lies below div. The values are carried in unsigned lanes, where a stride
// past the run's end may wrap without harm. Written out in 128-bit lanes, which the compiler
// does not find in the loop by itself; the wider units run them as they are.
VECTOR_INLINE int64_t ramp_body(int32_t *run, int64_t n, uint32_t *val, uint32_t *rem,
                                const grafel_ramp_step &s) {
    constexpr int kLanes = 8;
    int64_t k = 0;
#if defined(__SSE2__)
    const __m128i bias = _mm_set1_epi32(INT32_MIN), limit = _mm_set1_epi32(static_cast<int32_t>((s.wrap - 1) ^ 0x80000000u));
    const __m128i vr = _mm_set1_epi32(static_cast<int32_t>(s.r)), vd = _mm_set1_epi32(static_cast<int32_t>(s.div));
    const __m128i vq = _mm_set1_epi32(static_cast<int32_t>(s.q)), vs = _mm_set1_epi32(static_cast<int32_t>(s.sign));
    auto load = [](const uint32_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); };
    auto store = [](uint32_t *p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v); };
    __m128i v0 = load(val), v1 = load(val + 4), r0 = load(rem), r1 = load(rem + 4);
    auto step = [&](__m128i &v, __m128i &r) {
        __m128i carry = _mm_cmpgt_epi32(_mm_xor_si128(r, bias), limit);  // r >= wrap, unsigned
        r = _mm_sub_epi32(_mm_add_epi32(r, vr), _mm_and_si128(carry, vd));
        v = _mm_add_epi32(_mm_add_epi32(v, vq), _mm_and_si128(carry, vs));
    };
    for (; k + kLanes <= n; k += kLanes) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(run + k), v0);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(run + k + 4), v1);
        step(v0, r0);
        step(v1, r1);
    }
    store(val, v0);
    store(val + 4, v1);
    store(rem, r0);
    store(rem + 4, r1);
#else
    for (; k + kLanes <= n; k += kLanes) {
        for (int j = 0; j < kLanes; ++j) {
            run[k + j] = static_cast<int32_t>(val[j]);
            uint32_t carry = rem[j] >= s.wrap ? 1 : 0;
            rem[j] = rem[j] + s.r - (carry ? s.div : 0);
            val[j] += s.q + (carry ? s.sign : 0);
        }
    }
#endif
    return k;
}

VECTOR_INLINE void shifted_body(int32_t *out, int32_t count, uint64_t y, uint64_t step, int shift) {
    for (int32_t i = 0; i < count; ++i) {
        out[i] = static_cast<int32_t>(y >> shift);
        y += step;
    }
}

VECTOR_INLINE void negshifted_body(int32_t *out, int32_t count, uint64_t y, uint64_t step, int shift) {
    for (int32_t i = 0; i < count; ++i) {
        out[i] = -static_cast<int32_t>(y >> shift);
        y += step;
    }
}

// Streaming stores, which do not read the destination in first and leave the source where it
// was in the caches; short runs are copied plainly.
VECTOR_INLINE void keep_body(const int32_t *from, int64_t n, int32_t *to) {
#if defined(__SSE2__)
    if (n >= 16384) {
        for (; reinterpret_cast<uintptr_t>(to) & 15; --n) *to++ = *from++;
        for (; n >= 4; n -= 4, from += 4, to += 4) {
            __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
            _mm_stream_si128(reinterpret_cast<__m128i *>(to), four);
        }
        _mm_sfence();
    }
#endif
    std::copy(from, from + n, to);
}

// One entry per pass for a vector unit: ATTR is its target attribute (empty for the oldest).
#define VECTOR_VARIANT(NS, ATTR)                                                                      \
    namespace NS {                                                                                    \
    ATTR void shift(int32_t *run, int64_t n, int32_t d) { shift_body(run, n, d); }                     \
    ATTR void smooth3(const int32_t *in, int32_t *out, int64_t count) { smooth3_body(in, out, count); } \
    ATTR int64_t window(const int32_t *in, const int32_t *out, int64_t *to, int64_t len, int64_t sum) { \
        return window_body(in, out, to, len, sum);                                                    \
    }                                                                                                 \
    ATTR void means(const int64_t *sums, int32_t *out, int64_t count, int64_t c) {                    \
        means_body(sums, out, count, c);                                                              \
    }                                                                                                 \
    ATTR void divide(const int64_t *sums, int32_t *out, int64_t count, int64_t c, int64_t dc) {       \
        divide_body(sums, out, count, c, dc);                                                         \
    }                                                                                                 \
    ATTR int64_t ramp(int32_t *run, int64_t n, uint32_t *val, uint32_t *rem, const grafel_ramp_step &s) { \
        return ramp_body(run, n, val, rem, s);                                                        \
    }                                                                                                 \
    ATTR void shifted(int32_t *out, int32_t count, uint64_t y, uint64_t step, int shift) {            \
        shifted_body(out, count, y, step, shift);                                                     \
    }                                                                                                 \
    ATTR void negshifted(int32_t *out, int32_t count, uint64_t y, uint64_t step, int shift) {         \
        negshifted_body(out, count, y, step, shift);                                                  \
    }                                                                                                 \
    ATTR void keep(const int32_t *from, int64_t n, int32_t *to) { keep_body(from, n, to); }           \
    }

VECTOR_VARIANT(baseline, )
bool always() { return true; }
#if defined(__x86_64__)
VECTOR_VARIANT(sse42, [[gnu::target("sse4.2")]])
VECTOR_VARIANT(avx2, [[gnu::target("avx2")]])
bool has_sse42() { return __builtin_cpu_supports("sse4.2"); }
bool has_avx2() { return __builtin_cpu_supports("avx2"); }
#endif

#define VECTOR_ENTRY(NAME, NS, SUPPORTED) \
    {NAME, SUPPORTED, NS::shift, NS::smooth3, NS::window, NS::means, NS::divide, NS::ramp, NS::shifted, NS::negshifted, NS::keep}

const grafel_vector_passes kVariants[] = {
    VECTOR_ENTRY("baseline", baseline, always),
#if defined(__x86_64__)
    VECTOR_ENTRY("sse4.2", sse42, has_sse42),
    VECTOR_ENTRY("avx2", avx2, has_avx2),
#endif
};

// The scans' choice, found by its name; the oldest unit where this build lacks it.
const grafel_vector_passes *choose() {
    const char *name = scan_variants()[static_cast<size_t>(scan_variant())].name;
    for (const grafel_vector_passes &k : kVariants)
        if (std::strcmp(k.name, name) == 0) return &k;
    return &kVariants[0];
}

}  // namespace

std::span<const grafel_vector_passes> grafel_vector_variants() { return kVariants; }

const grafel_vector_passes &grafel_vectors() {
    static const grafel_vector_passes *const chosen = choose();
    return *chosen;
}
