// history.h: the view's undo and redo of its user's edits. A step is one pencil or line
// stroke (mouse down to mouse up), one cut, paste or clear of the editor window around the
// view, one import into it, or one operation on a run (view/operations.h). A step keeps only
// what it changed: a run of indexes and the values the run held on the other side of the
// step, so taking it back and forward costs what the edit cost.
//
// The history is valid for the table exactly as the view's own edits left it. Every change of
// values or size stamps the store (tabledata_touch), and the view notes the stamp after each of
// its own edits; a stamp it did not note means someone else changed the table, and the whole
// history goes, so undo never writes over values another box, view or file put there.
#pragma once

#include "host/vn.h"

#include <cstdint>
#include <type_traits>

struct grafel;
struct tabledata;

// At most this many steps per view, and bytes of kept values as the host's undo limit allows
// (grafel_history_budget); the oldest go first.
constexpr int GRAFEL_HISTORY_STEPS = 100;
// The bytes of kept values under a host that sets no undo limit.
constexpr int64_t GRAFEL_HISTORY_BYTES = int64_t{64} << 20;

// The bytes of kept values each view's history may hold: the host preferences' "undolimit"
// (the object registered as "preferences" in "nobox"), else GRAFEL_HISTORY_BYTES. An edit
// that would keep more is done without a step. [main]
int64_t grafel_history_budget();

// One step: a run of the table from `start`, `now` values long as the table holds it at
// present, and the `kept` values the run holds on the other side of the step. Taking the
// step, either way, puts the kept values in place of the run and keeps what was there.
struct grafel_step {
    int32_t start;
    int32_t now;
    int32_t kept;
    int32_t *values;  // kept values; null when kept is 0
    int32_t sel[2];   // the view's selection on the other side of the step
    int32_t *block;   // the sysmem block the values lie in, which the history owns
};

// The stroke being drawn: the old values of the indexes from lo up to hi, at rec[off] on.
// A stroke's indexes form one run (each drag continues from the last index drawn), so one
// buffer with room at both ends takes them, whichever way the pointer goes. A stroke that
// lost its history is `dropped`: it records nothing more, since its end would be half a step.
enum class grafel_stroke_state { none, recording, dropped };
struct grafel_stroke {
    grafel_stroke_state state;
    int64_t lo, hi;
    int32_t *rec;  // sysmem
    int64_t cap, off;
    int32_t sel[2];  // the selection before the stroke
};

// The history of one view, held in the view's record.
struct grafel_history {
    grafel_step steps[GRAFEL_HISTORY_STEPS];
    int count;         // steps held
    int pos;           // steps[0 .. pos) can be undone, steps[pos .. count) redone
    int64_t bytes;     // of kept values, all steps
    uint64_t stamp;    // the store's stamp after the view's last own edit
    tabledata *store;  // the store the steps belong to
    int busy;          // own edits under way (grafel_history_scope)
    grafel_stroke open;
};

// Marks the view's own edit for as long as it lives: a history that another change made
// stale goes first, the notifications the edit sends do not count against the history, and
// at the end the view notes the table's new stamp. [main]
class grafel_history_scope {
  public:
    explicit grafel_history_scope(grafel *x);
    ~grafel_history_scope();
    grafel_history_scope(const grafel_history_scope &) = delete;
    grafel_history_scope &operator=(const grafel_history_scope &) = delete;

  private:
    grafel *x_;
};

// [SECTION] edits in place

// How an edit in place joins the history.
enum class grafel_edit {
    step,    // a step of its own: the run's old values are copied out first
    stroke,  // part of the stroke being drawn, which becomes one step when the stroke ends
    grow,    // into the newest step (grafel_history_lastrun), which holds the run's older values
};

using grafel_edit_fn = void (*)(void *context, const int32_t *old);
// One edit of the n values from `start` (clipped to the table), in place and as the view's own
// (grafel_history_scope): first the history keeps what taking the edit back needs, then
// write(context, old) changes the values and sends the edit's notifications, and then the
// step is kept, with the selection as it was before. `old` is the history's copy of the run
// for a step of its own, else null. A run too large to keep, or memory running out, drops the
// whole history with a console warning; the edit is still made, as no step, and a stroke then
// records nothing more. [main]
void grafel_history_edit_with(grafel *x, grafel_edit how, int64_t start, int64_t n, grafel_edit_fn write,
                              void *context);
// The same with any callable write(const int32_t *old). [main]
template <class F>
void grafel_history_edit(grafel *x, grafel_edit how, int64_t start, int64_t n, F &&write) {
    using fn = std::remove_reference_t<F>;
    grafel_history_edit_with(
        x, how, start, n, [](void *c, const int32_t *old) { (*static_cast<fn *>(c))(old); },
        const_cast<void *>(static_cast<const void *>(&write)));
}
// The stroke ended (mouse up, or the next edit began): it becomes one step. [main]
void grafel_history_endstroke(grafel *x);
// Whether the newest step is one of the same run of n values from `start`, with nothing to
// redo and no change since: an edit that may grow that step instead of making one. [main]
bool grafel_history_lastrun(grafel *x, int64_t start, int64_t n);

// [SECTION] range edits of the editor

// The store's range operations on the view's table (tabledata_remove, tabledata_replace),
// each kept as one step. They answer what the store answers; a failed operation changes
// neither table nor history. [main]
vn_err grafel_history_remove(grafel *x, int64_t start, int64_t end);
vn_err grafel_history_replace(grafel *x, int64_t start, int64_t end, long n, const int32_t *values);
// An edit that rewrites the whole table, its size too (an import), kept as one step: the
// table's values and size before it come back with undo. `edit` answers VN_ERR_NONE when it
// changed the table; otherwise neither table nor history changed. A table too large for the
// history is rewritten without a step (the history goes, with a console warning). [main]
vn_err grafel_history_rewrite(grafel *x, vn_err (*edit)(void *context), void *context);

// [SECTION] taking steps back and forward

// Whether there is a step to take back (forward) now: the view is not read-only, and no one
// else changed the table since its last own edit. Whenever either answer may have changed,
// the view sends its clients (the editor window) the notification "historyupdated". [main]
bool grafel_canundo(grafel *x);
bool grafel_canredo(grafel *x);
// The messages "undo" and "redo": one step, with the data-changed notification and one
// "editbang"; nothing at all when there is no step. [main]
void grafel_undo(grafel *x);
void grafel_redo(grafel *x);

// [SECTION] the view's life

// A data-changed notification from the view's store: a change that was not the view's own
// drops the history at once, so the editor's menu follows. [main]
void grafel_history_watch(grafel *x);
// Frees the history with the view. [main]
void grafel_history_free(grafel *x);
