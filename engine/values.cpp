// values.cpp: the value messages: reads and writes by index, load mode, whole-table writes,
// scans, the cursor, dump, bit fields and send. Results leave by the left outlet; writes
// announce themselves from the store.
#include "engine/commontable.h"

#include "engine/scan.h"
#include "support/symbols.h"

#include <cmath>
#include <limits>

namespace {

// Below 0 reads 0, at or above the size reads the last value. Stores hold at least one value.
int32_t clip(int64_t i, int32_t size) {
    if (i < 0) return 0;
    if (i >= size) return size - 1;
    return static_cast<int32_t>(i);
}

void out(commontable *x, int32_t v) { outlet_int(x->valueoutlet, v); }

void send_int(vn_object *receiver, vn_int v) {
    object_method_long(receiver, module_symbols()->s_int, v, nullptr);
}

// The sound conversion of a float to an index: truncation toward zero that saturates at the
// ends and reads NaN as 0, as the host converts a float sent to an integer method.
vn_int truncate(double f) {
    if (std::isnan(f)) return 0;
    if (f <= -9223372036854775808.0) return std::numeric_limits<vn_int>::min();
    if (f >= 9223372036854775808.0) return std::numeric_limits<vn_int>::max();
    return static_cast<vn_int>(f);
}

}  // namespace

// [SECTION] reads and writes by index

void commontable_int(commontable *x, vn_int n) {
    tabledata *d = x->store;
    if (x->loadmode) {
        int32_t i = x->loadindex;
        // Past the end load mode drops values; the index stops short of overflowing.
        if (x->loadindex < std::numeric_limits<int32_t>::max()) x->loadindex++;
        if (i >= 0 && i < d->size) d->values[i] = commontable_low32(n);
        tabledata_notify_range(d, i, int64_t{i} + 1);
        return;
    }
    int32_t i = clip(commontable_low32(n), d->size);
    if (x->inpending) {
        d->values[i] = x->invalue;
        x->inpending = 0;
        tabledata_notify_range(d, i, int64_t{i} + 1);
        return;
    }
    out(x, d->values[i]);
}

void commontable_in1(commontable *x, vn_int n) {
    x->invalue = commontable_low32(n);
    x->inpending = 1;
    x->loadmode = 0;
}

void commontable_float(commontable *x, double f) { commontable_int(x, truncate(f)); }

void commontable_cancel(commontable *x) { x->inpending = 0; }

void commontable_list(commontable *x, long argc, vn_atom *argv) {
    tabledata *d = x->store;
    if (!argv || argc < 2) return;
    // Each pair counts its own value as changed; the notice after them counts nothing more.
    for (long i = 0; i + 1 < argc; i += 2) {
        const int32_t at = clip(atom_getlong(&argv[i]), d->size);
        d->values[at] = tabledata_atomvalue(&argv[i + 1]);
        tabledata_touch_range(d, at, int64_t{at} + 1);
    }
    tabledata_notify_unchanged(d);
}

// [SECTION] whole-table writes

void commontable_set(commontable *x, long argc, vn_atom *argv, bool notify) {
    x->loadmode = 0;
    tabledata *d = x->store;
    if (argc < 1 || !argv) return;
    if (x->setresizes) {
        int64_t s = int64_t{commontable_low32(atom_getlong(argv))} + (argc - 1);
        if (s != d->size) {
            // A size the store cannot index is refused; the values are then written as far
            // as the table reaches. Short of memory for a size it can index, the table keeps
            // its old size and values rather than taking only the first of the new ones.
            if (s >= 0 && s <= std::numeric_limits<int32_t>::max() &&
                tabledata_resize(d, s) != VN_ERR_NONE) {
                object_error(x->owner, "set: out of memory for %lld values",
                             static_cast<long long>(s));
                return;
            }
            if (x->attrowner) object_attr_touch(x->attrowner, g_words.size);
        }
    }
    tabledata_setvalues(d, argc, argv, false, notify);
}

void commontable_clear(commontable *x) { commontable_const(x, 0); }

void commontable_const(commontable *x, vn_int n) {
    x->loadmode = 0;
    tabledata_fill(x->store, commontable_low32(n));
}

// [SECTION] scans

void commontable_length(commontable *x) {
    out(x, x->store->size);
}

void commontable_min(commontable *x) {
    tabledata *d = x->store;
    if (d->size > 0) out(x, scans().min(d->values, d->size));
}

void commontable_max(commontable *x) {
    tabledata *d = x->store;
    if (d->size > 0) out(x, scans().max(d->values, d->size));
}

void commontable_sum(commontable *x) {
    tabledata *d = x->store;
    out(x, static_cast<int32_t>(scans().sum(d->values, d->size)));
}

void commontable_inv(commontable *x, vn_int n) {
    tabledata *d = x->store;
    if (d->size > 0) out(x, scans().inv(d->values, d->size, commontable_low32(n)));
}

// [SECTION] the cursor

void commontable_goto(commontable *x, vn_int n) {
    x->cursor = clip(commontable_low32(n), x->store->size);
    x->cursorhold = 1;
}

void commontable_next(commontable *x) {
    tabledata *d = x->store;
    if (d->size < 1) return;
    if (x->cursorhold)
        x->cursorhold = 0;
    else if (x->cursor < std::numeric_limits<int32_t>::max())
        x->cursor++;
    if (x->cursor >= d->size || x->cursor < 0) x->cursor = 0;
    out(x, d->values[x->cursor]);
}

void commontable_prev(commontable *x) {
    tabledata *d = x->store;
    if (d->size < 1) return;
    if (x->cursorhold)
        x->cursorhold = 0;
    else if (x->cursor > std::numeric_limits<int32_t>::min())
        x->cursor--;
    if (x->cursor < 0 || x->cursor >= d->size) x->cursor = d->size - 1;
    out(x, d->values[x->cursor]);
}

// [SECTION] dump

void commontable_dump(commontable *x, long argc, vn_atom *argv) {
    tabledata *d = x->store;
    if (!argv) argc = 0;
    int64_t start = 0, end = int64_t{d->size} - 1;
    if (argc == 1) {
        start = commontable_low32(atom_getlong(&argv[0]));
        if (start < 0) start = 0;
    } else if (argc >= 2) {
        start = clip(commontable_low32(atom_getlong(&argv[0])), d->size);
        end = commontable_low32(atom_getlong(&argv[1]));
        if (end < 0) end = 0;
        if (end >= d->size) {
            object_error(x->owner, "dump: bad arguments");
            return;
        }
    }
    // Each output may reach objects that resize or rebind this table; the store and its
    // size are read again for every value.
    for (int64_t i = start; i <= end; ++i) {
        tabledata *s = x->store;
        if (i >= s->size) break;
        if (!outlet_int(x->valueoutlet, s->values[i])) break;
    }
}

// [SECTION] bit fields

void commontable_setbits(commontable *x, vn_int index, vn_int high, vn_int width, vn_int value) {
    tabledata *d = x->store;
    int32_t i = commontable_low32(index);
    if (i < 0 || i >= d->size) return;
    const int16_t h = static_cast<int16_t>(high), w = static_cast<int16_t>(width);
    const int16_t v = static_cast<int16_t>(value);
    // Shift counts taken modulo 32 in unsigned arithmetic: a width of 0 or 32 is an empty mask.
    const uint32_t mask = (uint32_t{1} << (static_cast<uint32_t>(w) & 31u)) - 1u;
    const uint32_t shift = static_cast<uint32_t>(int32_t{h} - int32_t{w} + 1) & 31u;
    const uint32_t field = static_cast<uint32_t>(int32_t{v}) & mask;
    const uint32_t old = static_cast<uint32_t>(d->values[i]);
    d->values[i] = static_cast<int32_t>((old & ~(mask << shift)) | (field << shift));
    tabledata_notify_range(d, i, int64_t{i} + 1);
}

void commontable_getbits(commontable *x, vn_int index, vn_int high, vn_int width) {
    tabledata *d = x->store;
    if (d->size < 1) return;
    const int64_t v = d->values[clip(commontable_low32(index), d->size)];
    const int16_t w = static_cast<int16_t>(width);
    const uint32_t shift = static_cast<uint32_t>(int64_t{commontable_low32(high)} - w + 1) & 63u;
    const uint32_t mask = (uint32_t{1} << (static_cast<uint32_t>(w) & 31u)) - 1u;
    // Right shift of a negative value is arithmetic in C++20.
    out(x, static_cast<int32_t>(static_cast<uint32_t>(v >> shift) & mask));
}

// [SECTION] send

void commontable_send(commontable *x, long argc, vn_atom *argv) {
    if (argc < 1 || !argv || atom_gettype(&argv[0]) != VN_ATOM_SYM) {
        object_error(x->owner, "missing or incorrect arguments to send");
        return;
    }
    vn_object *receiver = atom_getsym(&argv[0])->s_thing;
    tabledata *d = x->store;
    if (!receiver) return;
    if (argc == 1) {
        commontable_sendrandom(x, receiver);
        return;
    }
    if (atom_gettype(&argv[1]) == VN_ATOM_INT) {
        if (argc >= 3 && atom_gettype(&argv[2]) == VN_ATOM_INT) {
            x->invalue = commontable_low32(atom_getlong(&argv[2]));
            x->inpending = 1;
            x->loadmode = 0;
        }
        int32_t i = clip(commontable_low32(atom_getlong(&argv[1])), d->size);
        if (x->inpending) {
            d->values[i] = x->invalue;
            x->inpending = 0;
            tabledata_notify_range(d, i, int64_t{i} + 1);
            return;
        }
        send_int(receiver, d->values[i]);
    } else if (atom_getsym(&argv[1]) == g_words.length) {
        send_int(receiver, d->size);
    }
}

// [SECTION] load mode

void commontable_load(commontable *x) {
    x->loadmode = 1;
    x->loadindex = 0;
}

void commontable_normal(commontable *x) { x->loadmode = 0; }
