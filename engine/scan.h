// scan.h: the passes over a whole table (sum, min, max, the inverse lookup, the weighted
// choice and quantiles), compiled once for each vector unit the build knows. One variant is
// chosen when the module loads: the widest the CPU runs, or the one that GRAFEL_SCANS names
// (`GRAFEL_SCANS=baseline` runs the oldest x86-64 unit on any machine, to compare). Every
// variant answers exactly what the plain loops answer.
#pragma once

#include <cstdint>
#include <span>

struct scan_kernels {
    const char *name;    // "baseline", "sse4.2", "avx2": what GRAFEL_SCANS names
    bool (*supported)();  // whether this CPU (and its system) runs the variant
    // Over n >= 1 values.
    int32_t (*min)(const int32_t *v, int64_t n);
    int32_t (*max)(const int32_t *v, int64_t n);
    // The smallest and the largest in one pass; both written.
    void (*minmax)(const int32_t *v, int64_t n, int32_t *lo, int32_t *hi);
    // The sum in 32 bits with wrap-around (0 for n = 0).
    uint32_t (*sum)(const int32_t *v, int64_t n);
    // The inverse lookup over n >= 1 values (see commontable_inv).
    int32_t (*inv)(const int32_t *v, int32_t n, int32_t target);
    // commontable_weightedscan.
    int32_t (*weighted)(const int32_t *v, int32_t n, double fraction, bool scaled);
};

// Every variant this build made, the oldest unit first; each may be called where its
// `supported` answers true.
std::span<const scan_kernels> scan_variants();

// The vector unit chosen at load for every table of variants in the module, as an index into
// scan_variants(): the widest the CPU runs, or the one GRAFEL_SCANS names. Other tables
// (view/vectors.h) list their variants under the same names in the same order, so that one
// setting forces every vector path. Chosen once; safe to call at any time.
int scan_variant();

// The variant chosen at load. Borrowed, valid for the life of the module.
extern const scan_kernels *g_scans;
inline const scan_kernels &scans() { return *g_scans; }
