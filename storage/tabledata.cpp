// tabledata.cpp: the store of one table. Engines find it by name and hold counted references;
// other objects reach it through the name's symbol and the CANT methods below.
//
// Every size is worked out in 64 bits and checked against INT32_MAX before anything changes,
// and every operation that needs a new array builds it completely before it swaps it in, so a
// request that cannot be met (too large, out of memory) leaves the store exactly as it was.
#include "storage/tabledata.h"

#include "storage/summary.h"

#include "support/methods.h"
#include "support/symbols.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kNewStoreRange = 128;
constexpr int64_t kMinSize = 2;
constexpr int64_t kMaxSize = INT32_MAX;

// Stamps of changes, module-wide: a stamp names one change of one store, so a view that moved
// to another store, or to a new store at the address of a freed one, cannot mistake it.
uint64_t g_last_change = 0;

bool is_named(vn_symbol *name) { return name && name != empty_symbol(); }

// A zero-filled value array of n values, or null when memory runs out.
int32_t *new_values(int64_t n) {
    return reinterpret_cast<int32_t *>(sysmem_newptrclear(static_cast<long>(n * sizeof(int32_t))));
}

void copy_values(int32_t *dst, const int32_t *src, int64_t n) {
    if (n > 0) std::memmove(dst, src, static_cast<size_t>(n) * sizeof(int32_t));
}

// The common part of both creators: a fresh store that no name refers to yet.
tabledata *tabledata_alloc(vn_symbol *name, int64_t size) {
    if (!g_tabledata_class) return nullptr;
    size = std::clamp<int64_t>(size, 1, kMaxSize);
    int32_t *values = new_values(size);
    if (!values) return nullptr;
    auto *x = reinterpret_cast<tabledata *>(object_alloc(g_tabledata_class));
    if (!x) {
        sysmem_freeptr(values);
        return nullptr;
    }
    x->values = values;
    x->size = static_cast<int32_t>(size);
    x->range = kNewStoreRange;
    x->name = name ? name : empty_symbol();
    x->refcount = 0;
    x->notename = 0;
    x->issigned = 0;
    x->filename[0] = '\0';
    x->path = 0;
    x->summary = nullptr;
    x->announcing = 0;
    tabledata_touch(x);
    return x;
}

void tabledata_registerself(tabledata *x) {
    object_register(module_symbols()->s_nobox, symbol_unique(), &x->t_ob);
}

// Creator for code that asks the host for a store by class ("nobox" namespace): always a fresh
// private store, owned by the caller, who frees it with object_free. A first integer atom gives
// the size (default 128).
void *tabledata_create(vn_symbol *, long argc, vn_atom *argv) {
    int64_t size = 128;
    if (argc > 0 && argv && atom_gettype(argv) == VN_ATOM_INT) size = atom_getlong(argv);
    tabledata *x = tabledata_alloc(empty_symbol(), size);
    if (!x) return nullptr;
    x->refcount = 1;
    tabledata_registerself(x);
    return x;
}

// [SECTION] methods that other objects call

void tabledata_set(tabledata *x, long index, long value, long notify) {
    if (index < 0 || index >= x->size) return;
    x->values[index] = static_cast<int32_t>(value);
    if (notify)
        tabledata_notify_range(x, index, index + 1);
    else
        tabledata_touch_range(x, index, index + 1);
}

long tabledata_getsize(tabledata *x, int32_t *out) {
    *out = x->size;
    return x->size;
}

int32_t *tabledata_getptr(tabledata *x, int32_t **out) {
    *out = x->values;
    return x->values;
}

// The address of the values field stays valid across resizes, unlike the values themselves.
int32_t **tabledata_gettabhandle(tabledata *x, int32_t ***out) {
    *out = &x->values;
    return &x->values;
}

void tabledata_list(tabledata *x, vn_symbol *, long argc, vn_atom *argv) {
    if (argc < 2 || x->size < 1) return;
    vn_int index = atom_getlong(argv);
    if (index <= 0) index = 0;
    if (index >= x->size - 1) index = x->size - 1;
    x->values[index] = tabledata_atomvalue(argv + 1);
    tabledata_notify_range(x, index, index + 1);
}

}  // namespace

vn_class *g_tabledata_class;

void tabledata_classinit() {
    vn_class *c = class_new("tabledata", reinterpret_cast<vn_method>(&tabledata_create),
                            &module_thunk<tabledata_free>::call, sizeof(tabledata), nullptr, 0,
                            VN_ARG_CANT, VN_ARG_END);
    const reg_message methods[] = {
        reg_method_of<tabledata_set, tabledata_set_fn>("set"),
        reg_method_of<tabledata_getsize, tabledata_getsize_fn>("getsize"),
        reg_method_of<tabledata_getptr, tabledata_getptr_fn>("getptr"),
        reg_method_of<tabledata_gettabhandle, tabledata_gettabhandle_fn>("gettabhandle"),
        reg_message_of<tabledata_list>("list", "list I V: stores V at index I (clipped into the table)"),
    };
    reg_add_messages(c, methods);
    class_register(module_symbols()->s_nobox, c);
    g_tabledata_class = c;
}

tabledata *tabledata_new(vn_symbol *name, int32_t size, vn_object *errobj, bool *created) {
    if (created) *created = false;
    if (is_named(name) && name->s_thing) {
        vn_object *bound = name->s_thing;
        if (object_classname(bound) != g_words.tabledata) return nullptr;
        auto *x = reinterpret_cast<tabledata *>(bound);
        tabledata_retain(x);
        return x;
    }
    tabledata *x = tabledata_alloc(name, size);
    if (!x) return nullptr;
    if (created) *created = true;
    if (is_named(name)) {
        name->s_thing = &x->t_ob;
        // A missing file is no error here: most tables have none.
        tabledata_read(x, name, errobj, false);
    }
    x->refcount = 1;
    tabledata_registerself(x);
    return x;
}

void tabledata_retain(tabledata *x) { x->refcount++; }

void tabledata_release(tabledata *x) {
    if (--x->refcount <= 0) object_free(&x->t_ob);
}

void tabledata_free(tabledata *x) {
    sysmem_freeptr(x->values);
    x->values = nullptr;
    x->size = 0;
    sysmem_freeptr(x->summary);
    x->summary = nullptr;
    // Another store may hold the name by now (a clash handled by the caller); leave it alone.
    if (x->name && x->name->s_thing == &x->t_ob) x->name->s_thing = nullptr;
}

void tabledata_touch(tabledata *x) { x->changes = ++g_last_change; }

void tabledata_notify(tabledata *x) {
    tabledata_touch(x);
    tabledata_notify_unchanged(x);
}

void tabledata_touch_range(tabledata *x, int64_t start, int64_t end) {
    const bool current = tabledata_summary_current(x);
    tabledata_touch(x);
    if (!current) return;
    tabledata_summary_mark(x->summary, start, end);
    x->summary->stamp = x->changes;
}

void tabledata_notify_range(tabledata *x, int64_t start, int64_t end) {
    tabledata_touch_range(x, start, end);
    tabledata_notify_unchanged(x);
}

void tabledata_notify_unchanged(tabledata *x) {
    x->announcing++;
    object_notify(&x->t_ob, module_symbols()->s_modified, nullptr);
    x->announcing--;
}

vn_err tabledata_resize(tabledata *x, int64_t n) {
    if (n < 0) return VN_ERR_NONE;
    if (n < kMinSize) n = kMinSize;
    if (n > kMaxSize) return VN_ERR_BAD_ARG;
    if (n == x->size) return VN_ERR_NONE;
    char *p = sysmem_resizeptrclear(x->values, static_cast<long>(n * sizeof(int32_t)));
    if (!p) return VN_ERR_OUT_OF_MEM;
    x->values = reinterpret_cast<int32_t *>(p);
    x->size = static_cast<int32_t>(n);
    tabledata_touch(x);
    return VN_ERR_NONE;
}

void tabledata_setvalues(tabledata *x, long argc, const vn_atom *argv, bool grow, bool notify) {
    if (argc <= 0 || !argv) return;
    int64_t start = static_cast<int32_t>(atom_getlong(argv));
    if (start < 0) start = 0;
    int64_t n = argc - 1;
    if (grow && start + n > x->size) {
        if (tabledata_resize(x, start + n) != VN_ERR_NONE) return;
    }
    for (int64_t i = 0; i < n && start + i < x->size; i++)
        x->values[start + i] = tabledata_atomvalue(argv + 1 + i);
    if (n > 0)
        tabledata_touch_range(x, start, start + n);
    else if (notify)
        tabledata_touch(x);
    if (notify) tabledata_notify_unchanged(x);
}

void tabledata_fill(tabledata *x, int32_t v) {
    std::fill(x->values, x->values + x->size, v);
    tabledata_notify(x);
}

vn_err tabledata_remove(tabledata *x, int64_t start, int64_t end) {
    int64_t size = x->size;
    start = std::clamp<int64_t>(start, 0, size);
    end = std::clamp<int64_t>(end, start, size);
    int64_t newsize = std::max(size - (end - start), kMinSize);
    // Build the new array first: shrinking in place before moving the tail would drop it.
    int32_t *v = new_values(newsize);
    if (!v) return VN_ERR_OUT_OF_MEM;
    copy_values(v, x->values, start);
    copy_values(v + start, x->values + end, size - end);
    // Under the floor of two values, the positions after the moved tail keep their old values.
    int64_t kept = start + (size - end);
    copy_values(v + kept, x->values + kept, std::min(newsize, size) - kept);
    sysmem_freeptr(x->values);
    x->values = v;
    x->size = static_cast<int32_t>(newsize);
    tabledata_notify(x);
    return VN_ERR_NONE;
}

vn_err tabledata_replace(tabledata *x, int64_t start, int64_t end, long n, const int32_t *values) {
    int64_t size = x->size;
    if (n < 0 || !values) n = 0;
    if (n > kMaxSize) return VN_ERR_BAD_ARG;
    if (end > size) end = size;
    if (start >= size) start = size - 1;
    // A negative start removes nothing and keeps no prefix: the values go in at the front,
    // followed by every old value.
    if (start < 0) {
        start = 0;
        end = 0;
    }
    if (end < start) end = start;
    int64_t removed = end - start;
    int64_t newsize = std::max(size - removed + n, kMinSize);
    if (newsize > kMaxSize) return VN_ERR_BAD_ARG;
    int32_t *v = new_values(newsize);
    if (!v) return VN_ERR_OUT_OF_MEM;
    copy_values(v, x->values, start);
    copy_values(v + start, values, n);
    copy_values(v + start + n, x->values + end, size - end);
    sysmem_freeptr(x->values);
    x->values = v;
    x->size = static_cast<int32_t>(newsize);
    tabledata_notify(x);
    return VN_ERR_NONE;
}
