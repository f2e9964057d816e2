// summary.h: the block summaries of a large table, kept beside its values: the smallest and
// largest value of each block, in levels of blocks of 2^8, 2^12, 2^16, 2^20 and 2^24 values
// (a level only where the table holds more than one of its blocks), so that the smallest and
// largest of any run of values cost a few steps per level instead of a step per value.
//
// Kept for tables of TABLEDATA_SUMMARY_SIZE values and more only, and built when first asked
// (engine/summary.h answers the runs, building and refreshing what it needs). Memory: 8 bytes
// and a bit per block of 256 values, and a sixteenth of that for the levels above: about
// 1/120 of the table's own.
//
// Always current: every write through the module marks its blocks stale on every level
// (tabledata_touch_range), and a stale block is refreshed from the level below it, or from the
// values, when a run that needs it is asked for. A change counted without a range
// (tabledata_touch) leaves the summaries behind the store's change stamp: all of their blocks
// are stale then, and so are they after a notice from an object that wrote through the values
// pointer and named no range (tabledata_summary_forget).
#pragma once

#include <cstdint>

struct tabledata;

// Tables of fewer values are passed over whole: their pass costs less than a paint.
constexpr int64_t TABLEDATA_SUMMARY_SIZE = 65536;
constexpr int TABLEDATA_SUMMARY_LEVELS = 5;
constexpr int TABLEDATA_SUMMARY_SHIFT0 = 8;    // 256 values a block on the lowest level
constexpr int TABLEDATA_SUMMARY_FANOUT = 4;    // 16 blocks of a level make one of the next

struct tabledata_summary_level {
    int shift;        // a block holds 2^shift values (the table's last one may hold fewer)
    int64_t blocks;   // blocks of this level
    int32_t *lo, *hi; // the smallest and largest value of each block
    uint64_t *stale;  // a bit per block: set while lo and hi may not be the block's
};

// One host block holds the record and its arrays.
struct tabledata_summary {
    int64_t size;     // the table's size when the summaries were made
    uint64_t stamp;   // the store's change stamp that the summaries follow
    int levels;
    tabledata_summary_level level[TABLEDATA_SUMMARY_LEVELS];
};

// The summaries for a table of n values, every block stale; null when memory runs out. The
// caller owns them and frees them with sysmem_freeptr (tabledata_free does, for a store's).
tabledata_summary *tabledata_summary_new(int64_t n);
// Marks the blocks holding values start to end (exclusive) stale on every level.
void tabledata_summary_mark(tabledata_summary *s, int64_t start, int64_t end);
// Marks every block stale.
void tabledata_summary_markall(tabledata_summary *s);
// Whether the store's summaries follow it (exist, of its size, behind no change) so that a
// write need only mark its own blocks.
bool tabledata_summary_current(const tabledata *x);
// For a notice that names no range: another object wrote through the values pointer, so every
// block is stale.
void tabledata_summary_forget(tabledata *x);
