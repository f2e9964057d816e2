// summary.cpp: runs of values answered from the block summaries. A run takes the whole blocks
// of the highest level that fit in it, and its two ends, each shorter than one such block, from
// the level below, down to the values themselves at the ends of the lowest level's blocks: a
// few steps per level whatever the run's length. A block marked stale is refreshed from the
// sixteen blocks below it (and the lowest from its 256 values) when a run first needs it, so a
// write costs the marking of its blocks, and the paint after it the refresh of those blocks.
#include "engine/summary.h"

#include "engine/scan.h"

#include "host/vn.h"

#include <algorithm>
#include <climits>

namespace {

int64_t g_summary_size = TABLEDATA_SUMMARY_SIZE;

struct Extent {
    int32_t lo = INT32_MAX, hi = INT32_MIN;
    void add(int32_t a, int32_t z) {
        lo = std::min(lo, a);
        hi = std::max(hi, z);
    }
};

bool stale(const tabledata_summary_level &l, int64_t b) { return (l.stale[b / 64] >> (b % 64)) & 1; }

// Block b of level k into e, refreshed first where it is stale.
void block(const tabledata *x, tabledata_summary *s, int k, int64_t b, Extent &e) {
    tabledata_summary_level &l = s->level[k];
    if (stale(l, b)) {
        Extent fresh;
        if (k == 0) {
            const int64_t start = b << l.shift;
            const int64_t count = std::min(int64_t{1} << l.shift, s->size - start);
            scans().minmax(x->values + start, count, &fresh.lo, &fresh.hi);
        } else {
            const int64_t first = b << TABLEDATA_SUMMARY_FANOUT;
            const int64_t last = std::min(first + (int64_t{1} << TABLEDATA_SUMMARY_FANOUT), s->level[k - 1].blocks);
            for (int64_t c = first; c < last; ++c) block(x, s, k - 1, c, fresh);
        }
        l.lo[b] = fresh.lo;
        l.hi[b] = fresh.hi;
        l.stale[b / 64] &= ~(uint64_t{1} << (b % 64));
    }
    e.add(l.lo[b], l.hi[b]);
}

// The values begin to end into e, from level k down.
void run(const tabledata *x, tabledata_summary *s, int k, int64_t begin, int64_t end, Extent &e) {
    if (begin >= end) return;
    if (k < 0) {
        Extent part;
        scans().minmax(x->values + begin, end - begin, &part.lo, &part.hi);
        e.add(part.lo, part.hi);
        return;
    }
    const tabledata_summary_level &l = s->level[k];
    const int64_t first = (begin + (int64_t{1} << l.shift) - 1) >> l.shift;
    // The table's last block is whole where the run reaches the table's end.
    const int64_t last = end == s->size ? l.blocks : end >> l.shift;
    if (first >= last) {
        run(x, s, k - 1, begin, end, e);
        return;
    }
    run(x, s, k - 1, begin, first << l.shift, e);
    for (int64_t b = first; b < last; ++b) block(x, s, k, b, e);
    run(x, s, k - 1, std::min(last << l.shift, s->size), end, e);
}

}  // namespace

bool tabledata_summary_ready(tabledata *x) {
    tabledata_summary *s = x->summary;
    if (s && (s->size != x->size || x->size < g_summary_size)) {
        sysmem_freeptr(s);
        x->summary = s = nullptr;
    }
    if (x->size < g_summary_size) return false;
    if (!s) {
        s = tabledata_summary_new(x->size);
        if (!s) return false;
        s->stamp = x->changes;
        x->summary = s;
    }
    if (s->stamp != x->changes) {
        tabledata_summary_markall(s);
        s->stamp = x->changes;
    }
    return true;
}

void tabledata_minmax(tabledata *x, int64_t begin, int64_t end, int32_t *lo, int32_t *hi) {
    if (!tabledata_summary_current(x)) {
        scans().minmax(x->values + begin, end - begin, lo, hi);
        return;
    }
    tabledata_summary *s = x->summary;
    Extent e;
    run(x, s, s->levels - 1, begin, end, e);
    *lo = e.lo;
    *hi = e.hi;
}

int64_t tabledata_summary_setsize(int64_t n) {
    const int64_t before = g_summary_size;
    g_summary_size = std::max<int64_t>(n, 1);
    return before;
}
