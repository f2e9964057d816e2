// history.cpp: the view's undo and redo (history.h).
//
// Undo and redo are one operation, since a step holds only the other side of its run. A stroke
// never changes the size, so its run is swapped in place; a cut, paste or clear goes through the
// store's replace operation.
//
// All memory comes from the host allocator, so that a stroke on a huge table is seen to cost
// what it touched and every allocation can be made to fail.
//
// Index of this file:
// [SECTION] steps and their limits
// [SECTION] own edits
// [SECTION] strokes
// [SECTION] range edits of the editor
// [SECTION] edits in place
// [SECTION] taking steps back and forward
#include "view/history.h"

#include "view/grafel.h"
#include "view/vectors.h"

#include "storage/tabledata.h"
#include "support/symbols.h"

#include <algorithm>
#include <cstdint>
#include <utility>

// [SECTION] steps and their limits

namespace {


// The most values one step may keep: the budget's, and no more than a step's count holds.
int64_t step_values() { return std::min<int64_t>(grafel_history_budget() / 4, INT32_MAX); }

int32_t *new_values(int64_t n) {
    return reinterpret_cast<int32_t *>(sysmem_newptr(static_cast<long>(n * sizeof(int32_t))));
}

// Copies values into a step. They are read again only when the step is taken, perhaps many
// edits later, so a long run goes past the caches (grafel_vectors().keep).
void keep_values(const int32_t *from, const int32_t *end, int32_t *to) {
    grafel_vectors().keep(from, end - from, to);
}

void free_step(grafel_step &s) {
    sysmem_freeptr(s.block);
    s = grafel_step{};
}

void drop_stroke(grafel_history *h) {
    sysmem_freeptr(h->open.rec);
    h->open.rec = nullptr;
    h->open.cap = h->open.off = 0;
    // A stroke that lost its history records nothing more: its end would be half a step.
    if (h->open.state == grafel_stroke_state::recording) h->open.state = grafel_stroke_state::dropped;
}

// Every step goes; the window's menu hears of it when there were any.
void clear(grafel *x) {
    grafel_history *h = &x->history;
    bool had = h->count > 0;
    for (int i = 0; i < h->count; ++i) free_step(h->steps[i]);
    h->count = h->pos = 0;
    h->bytes = 0;
    drop_stroke(h);
    if (had) object_notify(self(x), g_words.historyupdated, nullptr);
}

// A history is good for the table only as the view's own edits left it.
bool fresh(grafel *x) {
    grafel_history *h = &x->history;
    return h->store == x->t.store && h->stamp == x->t.store->changes;
}

// Step i goes; those after it move down.
void drop_step(grafel_history *h, int i) {
    h->bytes -= int64_t{h->steps[i].kept} * 4;
    free_step(h->steps[i]);
    std::move(h->steps + i + 1, h->steps + h->count, h->steps + i);
    h->count--;
}

// The steps that could be redone go: a new step takes their place.
void drop_redo(grafel_history *h) {
    for (int i = h->pos; i < h->count; ++i) {
        h->bytes -= int64_t{h->steps[i].kept} * 4;
        free_step(h->steps[i]);
    }
    h->count = h->pos;
}

// Drops steps until the limits hold: the oldest undo steps first, then the farthest redo ones.
void trim(grafel_history *h) {
    const int64_t budget = grafel_history_budget();
    while (h->count > 0 && (h->count > GRAFEL_HISTORY_STEPS || h->bytes > budget)) {
        int victim = h->pos > 0 ? 0 : h->count - 1;
        drop_step(h, victim);
        if (victim < h->pos) h->pos--;
    }
}

// A new step: what could be redone goes, the step is last, and the oldest give way.
void push(grafel *x, const grafel_step &s) {
    grafel_history *h = &x->history;
    drop_redo(h);
    if (h->count == GRAFEL_HISTORY_STEPS) drop_step(h, 0);
    h->steps[h->count++] = s;
    h->pos = h->count;
    h->bytes += int64_t{s.kept} * 4;
    trim(h);
    object_notify(self(x), g_words.historyupdated, nullptr);
}

void lost(grafel *x, const char *why) {
    clear(x);
    object_warn(self(x), "%s; the undo history is cleared", why);
}

}  // namespace

int64_t grafel_history_budget() {
    static vn_symbol *const name = gensym("preferences"), *const limit = gensym("undolimit");
    vn_object *prefs = object_findregistered(module_symbols()->s_nobox, name);
    vn_int bytes = prefs ? object_attr_getlong(prefs, limit) : 0;
    return bytes > 0 ? bytes : GRAFEL_HISTORY_BYTES;
}

// [SECTION] own edits

grafel_history_scope::grafel_history_scope(grafel *x) : x_(x) {
    grafel_history *h = &x->history;
    if (h->busy == 0 && !fresh(x)) clear(x);
    h->busy++;
}

grafel_history_scope::~grafel_history_scope() {
    grafel_history *h = &x_->history;
    if (h->busy == 0) return;
    if (--h->busy == 0) {
        h->store = x_->t.store;
        h->stamp = x_->t.store->changes;
    }
}

void grafel_history_watch(grafel *x) {
    grafel_history *h = &x->history;
    if (h->busy == 0 && !fresh(x)) clear(x);
}

void grafel_history_free(grafel *x) {
    grafel_history *h = &x->history;
    // Quietly: the window around the view may be on its way out too.
    for (int i = 0; i < h->count; ++i) free_step(h->steps[i]);
    sysmem_freeptr(h->open.rec);
    *h = grafel_history{};
}

// [SECTION] strokes

namespace {

// Inside a scope, before a stroke writes indexes lo .. hi - 1 (clipped to the table): the
// values there the first time the stroke touches them.
void stroke(grafel *x, int64_t lo, int64_t hi) {
    grafel_history *h = &x->history;
    if (h->busy == 0) return;
    const tabledata *d = x->t.store;
    lo = std::max<int64_t>(lo, 0);
    hi = std::min<int64_t>(hi, d->size);
    if (lo >= hi) return;
    grafel_stroke &s = h->open;
    if (s.state == grafel_stroke_state::dropped) return;
    if (s.state == grafel_stroke_state::none) {
        s = grafel_stroke{grafel_stroke_state::recording, lo, lo, nullptr, 0, 0, {x->selstart, x->selend}};
    }
    int64_t nlo = std::min(lo, s.lo), nhi = std::max(hi, s.hi);
    if (s.rec && nlo == s.lo && nhi == s.hi) return;  // every index was touched before
    int64_t need = nhi - nlo;
    const int64_t most = step_values();
    if (need > most) {
        lost(x, "this stroke is too large to undo");
        return;
    }
    if (s.lo - nlo > s.off || nhi - s.hi > s.cap - s.off - (s.hi - s.lo)) {
        // The first touch gets what it needs and a little room; a run that grows gets twice
        // what it needs, centred, so that strokes going either way grow in few steps. Never
        // more than the history may hold.
        int64_t want = s.rec ? 2 * need : need + 16;
        int64_t cap = std::min(std::max<int64_t>(16, want), std::max(need, most));
        int64_t at = (cap - need) / 2 + (s.lo - nlo);  // where lo lands
        int32_t *rec = new_values(cap);
        if (!rec) {
            lost(x, "out of memory while recording the stroke");
            return;
        }
        if (s.rec) std::copy(s.rec + s.off, s.rec + s.off + (s.hi - s.lo), rec + at);
        sysmem_freeptr(s.rec);
        s.rec = rec;
        s.cap = cap;
        s.off = at;
    }
    // The indexes touched for the first time: their values before the stroke.
    keep_values(d->values + nlo, d->values + s.lo, s.rec + s.off - (s.lo - nlo));
    keep_values(d->values + s.hi, d->values + nhi, s.rec + s.off + (s.hi - s.lo));
    s.off -= s.lo - nlo;
    s.lo = nlo;
    s.hi = nhi;
}

}  // namespace

void grafel_history_endstroke(grafel *x) {
    grafel_history *h = &x->history;
    grafel_stroke &s = h->open;
    bool recorded = s.state == grafel_stroke_state::recording && s.hi > s.lo;
    grafel_step st{};
    if (recorded) {
        int64_t n = s.hi - s.lo;
        int32_t *values = s.rec + s.off;
        // A block with more room than a first touch leaves gives it back: the run moves to its
        // start and the block shrinks, unless it cannot. The first touch's few values of room
        // stay, and the run where it is, so a long segment is not copied twice.
        if (s.cap - n > 16) {
            std::move(values, values + n, s.rec);
            char *fit = sysmem_resizeptr(s.rec, static_cast<long>(n * sizeof(int32_t)));
            if (fit) s.rec = reinterpret_cast<int32_t *>(fit);
            values = s.rec;
        }
        st = grafel_step{static_cast<int32_t>(s.lo), static_cast<int32_t>(n), static_cast<int32_t>(n),
                         values, {s.sel[0], s.sel[1]}, s.rec};
        s.rec = nullptr;
    }
    sysmem_freeptr(s.rec);
    s = grafel_stroke{};
    if (recorded) push(x, st);
}

// [SECTION] range edits of the editor

namespace {

// A range edit about to turn the table's [s, e) into `after` values (the store has decided
// s, e and the new size as it will): keeps [s, e) and pushes the step once the store did it.
// Where the new table is padded to its least size, the run kept reaches to the end, so the
// padding is taken back too; a run left empty at the very end takes in the value before it,
// since the store's replace reads a start at the end as the last value.
template <class Op>
vn_err range_edit(grafel *x, int64_t s, int64_t e, int64_t after, Op op) {
    tabledata *d = x->t.store;
    int64_t size0 = d->size;
    grafel_history_endstroke(x);
    grafel_history_scope own(x);
    int64_t remaining = size0 - (e - s) + after;
    bool padded = remaining < 2;
    int64_t size1 = std::max<int64_t>(remaining, 2);
    int64_t kend = padded ? size0 : e;
    int64_t now = padded ? size1 - s : after;
    if (s == size1) {
        s--;
        now++;
    }
    int64_t kept = kend - s;
    // A table below its least size (a store made with one value) cannot be given back its size
    // by the store's operations.
    bool recordable = size0 >= 2 && (kept > 0 || now > 0);
    int32_t *values = nullptr;
    if (recordable && kept > step_values()) {
        lost(x, "this edit is too large to undo");
        recordable = false;
    } else if (recordable && kept > 0) {
        values = new_values(kept);
        if (!values) {
            lost(x, "out of memory while recording the edit");
            recordable = false;
        } else {
            keep_values(d->values + s, d->values + kend, values);
        }
    }
    int32_t sel[2] = {x->selstart, x->selend};
    vn_err err = op();
    if (err != VN_ERR_NONE || !recordable) {
        sysmem_freeptr(values);
        return err;
    }
    push(x, grafel_step{static_cast<int32_t>(s), static_cast<int32_t>(now), static_cast<int32_t>(kept),
                        values, {sel[0], sel[1]}, values});
    return VN_ERR_NONE;
}

}  // namespace

vn_err grafel_history_remove(grafel *x, int64_t start, int64_t end) {
    // The store's own reading of the range.
    int64_t size = x->t.store->size;
    int64_t s = std::clamp<int64_t>(start, 0, size);
    int64_t e = std::clamp<int64_t>(end, s, size);
    return range_edit(x, s, e, 0, [&] { return tabledata_remove(x->t.store, start, end); });
}

vn_err grafel_history_replace(grafel *x, int64_t start, int64_t end, long n, const int32_t *values) {
    int64_t size = x->t.store->size;
    int64_t count = n < 0 || !values ? 0 : n;
    int64_t e = std::min(end, size);
    int64_t s = start >= size ? size - 1 : start;
    if (s < 0) s = e = 0;
    e = std::max(e, s);
    return range_edit(x, s, e, count,
                      [&] { return tabledata_replace(x->t.store, start, end, n, values); });
}

vn_err grafel_history_rewrite(grafel *x, vn_err (*edit)(void *context), void *context) {
    tabledata *d = x->t.store;
    int64_t size0 = d->size;
    grafel_history_endstroke(x);
    grafel_history_scope own(x);
    // As for a range edit: a table below its least size cannot be given it back by the store.
    bool recordable = size0 >= 2;
    int32_t *values = nullptr;
    if (recordable && size0 > step_values()) {
        lost(x, "this edit is too large to undo");
        recordable = false;
    } else if (recordable) {
        values = new_values(size0);
        if (!values) {
            lost(x, "out of memory while recording the edit");
            recordable = false;
        } else {
            keep_values(d->values, d->values + size0, values);
        }
    }
    int32_t sel[2] = {x->selstart, x->selend};
    uint64_t stamp = d->changes;
    vn_err err = edit(context);
    // An edit that took nothing (a dialog cancelled, a file refused) is no step.
    if (err != VN_ERR_NONE || !recordable || x->t.store != d || d->changes == stamp) {
        sysmem_freeptr(values);
        return err;
    }
    push(x, grafel_step{0, static_cast<int32_t>(d->size), static_cast<int32_t>(size0), values,
                        {sel[0], sel[1]}, values});
    return VN_ERR_NONE;
}

// [SECTION] edits in place

namespace {

// Makes room for a new step of n values before it is recorded, as push would after: what could
// be redone goes, then the oldest steps while the limits would not hold. The block of a step
// that goes and holds exactly n values is handed back for the new step, so that a run of
// operations on one large selection reuses its memory instead of asking for fresh pages.
int32_t *make_room(grafel *x, int64_t n) {
    grafel_history *h = &x->history;
    drop_redo(h);
    int32_t *reuse = nullptr;
    const int64_t budget = grafel_history_budget();
    while (h->count > 0 && (h->count >= GRAFEL_HISTORY_STEPS || h->bytes + n * 4 > budget)) {
        grafel_step &old = h->steps[0];
        h->bytes -= int64_t{old.kept} * 4;
        if (!reuse && old.block && old.values == old.block && old.kept == n &&
            sysmem_ptrsize(old.block) == n * static_cast<long>(sizeof(int32_t))) {
            reuse = old.block;
            old = grafel_step{};
        } else {
            free_step(old);
        }
        std::move(h->steps + 1, h->steps + h->count, h->steps);
        h->count--;
        h->pos = h->count;
    }
    return reuse;
}

// A copy of the run that becomes its step; null when the history cannot keep it.
int32_t *runcopy(grafel *x, int64_t start, int64_t n) {
    grafel_history_endstroke(x);
    if (n > step_values()) {
        lost(x, "this edit is too large to undo");
        return nullptr;
    }
    int32_t *block = make_room(x, n);
    if (!block) block = new_values(n);
    if (!block) {
        lost(x, "out of memory while recording the edit");
        return nullptr;
    }
    const int32_t *run = x->t.store->values + start;
    keep_values(run, run + n, block);
    return block;
}

void keeprun(grafel *x, int64_t start, int64_t n, int32_t *block, const int32_t sel[2]) {
    push(x, grafel_step{static_cast<int32_t>(start), static_cast<int32_t>(n), static_cast<int32_t>(n),
                        block, {sel[0], sel[1]}, block});
}

}  // namespace

void grafel_history_edit_with(grafel *x, grafel_edit how, int64_t start, int64_t n, grafel_edit_fn write,
                              void *context) {
    const int64_t size = x->t.store->size, lo = std::clamp<int64_t>(start, 0, size);
    n = std::clamp<int64_t>(start + n, lo, size) - lo;
    start = lo;
    if (how != grafel_edit::stroke) grafel_history_endstroke(x);
    grafel_history_scope own(x);
    if (how == grafel_edit::stroke) {
        stroke(x, start, start + n);
        write(context, nullptr);
        return;
    }
    const int32_t sel[2] = {x->selstart, x->selend};
    int32_t *keep = how == grafel_edit::step ? runcopy(x, start, n) : nullptr;
    write(context, keep);
    if (keep) keeprun(x, start, n, keep, sel);
}

bool grafel_history_lastrun(grafel *x, int64_t start, int64_t n) {
    grafel_history *h = &x->history;
    if (!fresh(x) || h->count == 0 || h->pos != h->count) return false;
    const grafel_step &s = h->steps[h->count - 1];
    return s.start == start && s.now == n && s.kept == n;
}

// [SECTION] taking steps back and forward

namespace {

// Puts the step's kept run in place of the table's and keeps the table's; the step now
// leads the other way. False, with the table and the step as they were, when memory runs out.
bool take(grafel *x, grafel_step &s) {
    tabledata *d = x->t.store;
    if (s.start < 0 || int64_t{s.start} + s.now > d->size) return false;
    if (s.now == s.kept) {
        std::swap_ranges(s.values, s.values + s.kept, d->values + s.start);
        tabledata_notify_range(d, s.start, int64_t{s.start} + s.kept);
    } else {
        int32_t *here = s.now > 0 ? new_values(s.now) : nullptr;
        if (s.now > 0 && !here) {
            object_error(self(x), "out of memory; the table is unchanged");
            return false;
        }
        std::copy(d->values + s.start, d->values + s.start + s.now, here);
        vn_err err = tabledata_replace(d, s.start, int64_t{s.start} + s.now, s.kept, s.values);
        if (err != VN_ERR_NONE) {
            sysmem_freeptr(here);
            object_error(self(x), "out of memory; the table is unchanged");
            return false;
        }
        sysmem_freeptr(s.block);
        s.values = s.block = here;
        std::swap(s.now, s.kept);
        x->history.bytes += (int64_t{s.kept} - s.now) * 4;
    }
    std::swap(s.sel[0], x->selstart);
    std::swap(s.sel[1], x->selend);
    object_notify(&d->t_ob, g_words.editbang, nullptr);
    jbox_redraw(&x->j_box);
    return true;
}

bool usable(grafel *x) {
    if (x->readonly) return false;
    // While an own edit is under way (its notifications ask the menu again) the stamp is
    // noted only at its end.
    if (x->history.busy == 0 && !fresh(x)) clear(x);
    return true;
}

}  // namespace

bool grafel_canundo(grafel *x) { return usable(x) && x->history.pos > 0; }
bool grafel_canredo(grafel *x) { return usable(x) && x->history.pos < x->history.count; }

void grafel_undo(grafel *x) {
    grafel_history_endstroke(x);
    if (!grafel_canundo(x)) return;
    grafel_history *h = &x->history;
    {
        grafel_history_scope own(x);
        if (!take(x, h->steps[h->pos - 1])) return;
        h->pos--;
    }
    trim(h);
    object_notify(self(x), g_words.historyupdated, nullptr);
}

void grafel_redo(grafel *x) {
    grafel_history_endstroke(x);
    if (!grafel_canredo(x)) return;
    grafel_history *h = &x->history;
    {
        grafel_history_scope own(x);
        if (!take(x, h->steps[h->pos])) return;
        h->pos++;
    }
    trim(h);
    object_notify(self(x), g_words.historyupdated, nullptr);
}
