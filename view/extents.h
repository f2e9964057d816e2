// extents.h: how a paint finds the smallest and largest of the values in one column of pixels,
// for every source that draws a column's spread (the envelope's bars, the draw styles'
// columns): from the table's block summaries (engine/summary.h), at a cost of a few steps per
// column whatever the table's length, or by one pass over the column's values, as the
// reference picture does. Both answer the same, so the pictures are the same pixel for pixel.
#pragma once

#include "engine/scan.h"
#include "engine/summary.h"
#include "storage/tabledata.h"

#include <cstdint>

namespace viewpaint {

struct Extents {
    const int32_t *values;
    tabledata *summarised;  // the store of `values` whose summaries are ready, or null: passes

    void operator()(int64_t begin, int64_t end, int32_t *lo, int32_t *hi) const {
        if (summarised)
            tabledata_minmax(summarised, begin, end, lo, hi);
        else
            scans().minmax(values + begin, end - begin, lo, hi);
    }
};

// The extents of a store's columns for one paint: from its summaries where `summaries` asks
// for them and the store can have them (a large table, memory for them), else by passes.
inline Extents column_extents(tabledata *store, bool summaries) {
    return {store->values, summaries && tabledata_summary_ready(store) ? store : nullptr};
}
// The extents of columns of values found by passes over them.
inline Extents pass_extents(const int32_t *values) { return {values, nullptr}; }

}  // namespace viewpaint
