// line.h: the walk that a line segment of the view writes into a table.
#pragma once

#include <cstdint>

// Writes a straight run of values: count indexes from `first` on, one apart in direction
// dir (+1 or -1); at each the current value, starting at `start`, is stored truncated toward
// zero when the index lies in 0 .. n - 1, and then `step` is subtracted from it. Indexes
// outside the table are skipped while the value still steps. The values are exactly those of
// that plain loop of subtractions in double precision, but long runs are written a stretch
// at a time. Stored values saturate at the ends of int32.
void grafel_walk(int32_t *values, int64_t n, int64_t first, int64_t count, int dir, double start,
                 double step);
