// summary.h: the smallest and largest of a run of a table's values, from the table's block
// summaries (storage/summary.h), which are made when first needed and refreshed, block by
// block, where a run needs a block that a write marked stale. What a run answers is exactly
// what one pass over it answers.
#pragma once

#include "storage/summary.h"
#include "storage/tabledata.h"

#include <cstdint>

// Readies the store's summaries for the runs asked next: made where missing or of another
// size, every block stale where a change came without a range. False, with the runs then
// passed over whole, where the table holds fewer values than the summaries' size or memory for
// them runs out (asked again next time).
bool tabledata_summary_ready(tabledata *x);

// The smallest and largest of the values begin to end (exclusive), begin < end, written to
// *lo and *hi: from the summaries where they are ready and follow the store, else by one pass.
void tabledata_minmax(tabledata *x, int64_t begin, int64_t end, int32_t *lo, int32_t *hi);

// The size from which tables are summarised (TABLEDATA_SUMMARY_SIZE unless changed); answers
// the one before. For tests, which summarise small tables to reach every block's edge.
int64_t tabledata_summary_setsize(int64_t n);
