// cliptext.cpp: the clipboard text of the editor, written and read.
//
// Both directions grow their buffer by at least a fixed step and at least half of what is
// already there, so that a selection of a million values costs a few dozen reallocations, not
// thousands, and copying or pasting stays linear in the selection.
#include "table/cliptext.h"

#include "support/numbers.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>

namespace {

constexpr long kTextStep = 1000;  // bytes
constexpr long kValueStep = 100;  // values
constexpr long kPieceChars = 79;  // longest run of a word read as one number

// Makes room for `need` bytes in h, which holds `capacity` now.
bool reserve(vn_handle h, long &capacity, long need, long step) {
    if (need <= capacity) return true;
    long grown = capacity + std::max(step, capacity / 2);
    if (grown < need) grown = need;
    if (sysmem_resizehandle(h, grown) != VN_ERR_NONE) return false;
    capacity = grown;
    return true;
}

}  // namespace

vn_handle cliptext_format(const int32_t *values, int32_t size, int32_t start, int32_t end,
                          long *length) {
    *length = 0;
    vn_handle h = sysmem_newhandle(kTextStep);
    if (!h) return nullptr;
    long capacity = kTextStep, used = 0;
    constexpr long kPiece = 12;  // the widest value, "-2147483648", and its separator
    for (int64_t k = std::max(start, 0); k < end && k < size; ++k) {
        if (!reserve(h, capacity, used + kPiece + 1, kTextStep)) {
            sysmem_freehandle(h);
            return nullptr;
        }
        char *p = *h + used;
        p = std::to_chars(p, p + kPiece, values[k]).ptr;
        *p++ = k % 10 == 9 ? '\n' : ' ';
        used = p - *h;
    }
    // Exact length. Should the shrinking fail, the larger block still holds the whole text.
    sysmem_resizehandle(h, used);
    *length = used;
    return h;
}

vn_handle cliptext_parse(const char *text, long length, long *count) {
    *count = 0;
    vn_handle h = sysmem_newhandle(kValueStep * long(sizeof(int32_t)));
    if (!h) return nullptr;
    long capacity = kValueStep * long(sizeof(int32_t)), n = 0;
    // White space as the host defines it, asked once per byte value rather than once per byte.
    bool space[256];
    for (int c = 0; c < 256; ++c) space[c] = charset_isspace(uint32_t(c)) != 0;
    const char *p = text, *end = text + std::max(length, 0L);
    while (p < end) {
        while (p < end && space[static_cast<unsigned char>(*p)]) ++p;
        const char *word = p;
        while (p < end && !space[static_cast<unsigned char>(*p)]) ++p;
        for (const char *piece = word; piece < p; piece += std::min(kPieceChars, p - piece)) {
            // The sign and digits at the piece's start, as a 32-bit reading of "%ld" gives
            // them: beyond the range at the nearer end.
            number32 v;
            if (!read_integer(piece, piece + std::min(kPieceChars, p - piece), &v)) continue;
            if (!reserve(h, capacity, (n + 1) * long(sizeof(int32_t)),
                         kValueStep * long(sizeof(int32_t)))) {
                sysmem_freehandle(h);
                return nullptr;
            }
            reinterpret_cast<int32_t *>(*h)[n++] = v.value;
        }
    }
    *count = n;
    return h;
}
