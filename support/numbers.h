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
