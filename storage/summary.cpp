// summary.cpp: the block summaries' record and their marking; what answers from them is
// engine/summary.cpp's.
#include "storage/summary.h"

#include "storage/tabledata.h"

#include "host/vn.h"

#include <cstring>

namespace {

// Rounds up to whole words: 64 bits take one word, 65 take two.
int64_t words_for(int64_t bits) { return (bits + 63) / 64; }

// Sets the bits first to last (inclusive) of a bit array.
void set_bits(uint64_t *bits, int64_t first, int64_t last) {
    const int64_t w0 = first / 64, w1 = last / 64;
    // head keeps the bits from first upward and tail those up to last. Both shift counts stay
    // within 0 to 63, as a shift by 64 would be undefined.
    const uint64_t head = ~uint64_t{0} << (first % 64);
    const uint64_t tail = ~uint64_t{0} >> (63 - last % 64);
    // Within one word only the overlap of both masks may be set: bits 3 to 5 give 0x38.
    if (w0 == w1) {
        bits[w0] |= head & tail;
        return;
    }
    bits[w0] |= head;
    for (int64_t w = w0 + 1; w < w1; ++w) bits[w] = ~uint64_t{0};
    bits[w1] |= tail;
}

}  // namespace

tabledata_summary *tabledata_summary_new(int64_t n) {
    if (n < 1) return nullptr;
    tabledata_summary layout{};
    layout.size = n;
    // Bytes after the record: per level, lo and hi, then the stale bits; each array 8-aligned.
    int64_t bytes = sizeof(tabledata_summary);
    int64_t offsets[TABLEDATA_SUMMARY_LEVELS][3] = {};
    for (int k = 0; k < TABLEDATA_SUMMARY_LEVELS; ++k) {
        const int shift = TABLEDATA_SUMMARY_SHIFT0 + k * TABLEDATA_SUMMARY_FANOUT;
        // A level of one block answers nothing the level below does not.
        if (k > 0 && n <= (int64_t{1} << shift)) break;
        tabledata_summary_level &l = layout.level[layout.levels++];
        l.shift = shift;
        l.blocks = ((n - 1) >> shift) + 1;
        // Rounded up to 8 bytes so that the 64-bit stale words after lo and hi stay aligned: 3
        // blocks need 12 bytes and get 16.
        const int64_t values = (l.blocks * 4 + 7) / 8 * 8;
        offsets[k][0] = bytes;
        offsets[k][1] = bytes + values;
        offsets[k][2] = bytes + 2 * values;
        bytes += 2 * values + words_for(l.blocks) * 8;
    }
    char *block = sysmem_newptr(static_cast<long>(bytes));
    if (!block) return nullptr;
    auto *s = reinterpret_cast<tabledata_summary *>(block);
    *s = layout;
    for (int k = 0; k < s->levels; ++k) {
        tabledata_summary_level &l = s->level[k];
        l.lo = reinterpret_cast<int32_t *>(block + offsets[k][0]);
        l.hi = reinterpret_cast<int32_t *>(block + offsets[k][1]);
        l.stale = reinterpret_cast<uint64_t *>(block + offsets[k][2]);
    }
    // lo and hi hold no values yet, so no block may pass as fresh. The stamp stays 0, which no
    // store's changes equals, since stamps count from 1.
    tabledata_summary_markall(s);
    return s;
}

void tabledata_summary_mark(tabledata_summary *s, int64_t start, int64_t end) {
    if (start < 0) start = 0;
    // tabledata_setvalues can pass an end beyond the table when it does not grow; unclipped, bits
    // past the stale array would be written.
    if (end > s->size) end = s->size;
    if (start >= end) return;
    for (int k = 0; k < s->levels; ++k) {
        const tabledata_summary_level &l = s->level[k];
        // set_bits takes an inclusive last block, hence end - 1: values 255 to 257 (exclusive)
        // mark blocks 0 and 1 at shift 8.
        set_bits(l.stale, start >> l.shift, (end - 1) >> l.shift);
    }
}

void tabledata_summary_markall(tabledata_summary *s) {
    for (int k = 0; k < s->levels; ++k) {
        const tabledata_summary_level &l = s->level[k];
        std::memset(l.stale, 0xff, static_cast<size_t>(words_for(l.blocks)) * 8);
    }
}

bool tabledata_summary_current(const tabledata *x) {
    const tabledata_summary *s = x->summary;
    // tabledata_touch_range must ask before it touches the store, since a new change stamp makes
    // this false.
    return s && s->size == x->size && s->stamp == x->changes;
}

void tabledata_summary_forget(tabledata *x) {
    if (x->summary) tabledata_summary_markall(x->summary);
}
