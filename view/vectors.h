// vectors.h: the view's passes that run several values at a time (the shift, the smoothing
// means, the ramp's lanes, the line's stretches, the history's copies), compiled once for each
// vector unit. The variant in use is the one the table's scans use (engine/scan.h), so that
// `GRAFEL_SCANS=baseline` runs the oldest x86-64 unit here too. Every variant answers exactly
// what the plain loops answer.
#pragma once

#include <cstdint>
#include <span>

// The carries of the ramp's eight lanes (view/operations.cpp): each stride adds q (sign
// applied) to a lane's value and r to its remainder, and one more sign where the remainder
// reaches div, which it does when it was at least `wrap` before.
struct grafel_ramp_step {
    uint32_t q, r, wrap, div, sign;
};

struct grafel_vector_passes {
    const char *name;    // as in scan_variants(), in the same order
    bool (*supported)();  // whether this CPU (and its system) runs the variant
    // run[i] + d for each of n values, saturating.
    void (*shift)(int32_t *run, int64_t n, int32_t d);
    // out[k] = the mean of in[k - 1], in[k], in[k + 1] to the nearest, halves away from zero.
    void (*smooth3)(const int32_t *in, int32_t *out, int64_t count);
    // The running sums of a window that takes in in[k] and lets go of out[k] at each step k
    // (either null where the window takes in or lets go of nothing): to[k] = sum plus the
    // first k + 1 differences. Answers the last sum.
    int64_t (*window)(const int32_t *in, const int32_t *out, int64_t *to, int64_t len, int64_t sum);
    // out[k] = sums[k] / c to the nearest, for an odd c below 2^19 and |sums[k]| below c * 2^31.
    void (*means)(const int64_t *sums, int32_t *out, int64_t count, int64_t c);
    // out[k] = sums[k] / (c + k * dc) to the nearest, halves away from zero, where every such
    // count lies in [1, 2^19) and |sums[k]| below it times 2^31.
    void (*divide)(const int64_t *sums, int32_t *out, int64_t count, int64_t c, int64_t dc);
    // Writes the eight lanes val[0 .. 8) at run + k, one stride of eight at a time while a whole
    // stride fits in n, carrying val and rem; answers the k after the last stride written.
    int64_t (*ramp)(int32_t *run, int64_t n, uint32_t *val, uint32_t *rem, const grafel_ramp_step &s);
    // out[i] = (y + i * step) >> shift, and its negation.
    void (*shifted)(int32_t *out, int32_t count, uint64_t y, uint64_t step, int shift);
    void (*negshifted)(int32_t *out, int32_t count, uint64_t y, uint64_t step, int shift);
    // n values from `from` to `to`, a long run past the caches (read again much later).
    void (*keep)(const int32_t *from, int64_t n, int32_t *to);
};

// Every variant this build made, the oldest unit first.
std::span<const grafel_vector_passes> grafel_vector_variants();
// The variant in use. Borrowed, valid for the life of the module.
const grafel_vector_passes &grafel_vectors();
