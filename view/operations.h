// operations.h: the operations on the selected run of a view (the whole table when nothing is
// selected): reverse, rotate, shift, scale, quantize, fill, invert, normalize, randomize, ramp
// and smooth, each a message of the view and a step of its history; the values typed into the
// view and the arrow keys' nudges go through the same road.
//
// Every operation is a pass over the run in place, after the history copied the run's old
// values out (with stores that pass the caches, since the copy is read again only by undo):
// an operation on a million values costs the copy and about what filling them costs. Results are worked out in 64 bits (128 where a product can
// pass them) and saturated to 32 bits; roundings go to the nearest, halves away from zero.
#pragma once

#include "view/grafel.h"

#include <cstdint>
#include <span>

enum class grafel_op : int32_t {
    reverse,
    rotate,     // k places toward higher indexes, wrapping inside the run
    shift,      // add k
    scale,      // multiply by f
    quantize,   // to the nearest multiple of k (not 0)
    fill,       // every value k
    invert,     // r - 1 - v unsigned, -v signed
    normalize,  // the run's smallest and largest to lo and hi
    randomize,  // uniform over lo .. hi
    ramp,       // a straight line from the first value to the last
    smooth,     // the mean of the 2k + 1 neighbours that lie in the run
    nudge,      // add k, clamped to lo .. hi, never against k's direction (the arrow keys)
    sort,       // ascending; descending where k is 1
    shuffle,    // a uniform permutation of the run
};

// What an operation reads besides the run: its argument (k or f) and the table's value range
// lo .. hi (0 .. r - 1, or -r .. r for a signed table, r the range).
struct grafel_op_args {
    int64_t k;
    double f;
    int64_t lo, hi;
    bool issigned;
    long (*random)();  // 15 random bits a call (the host's rerand), for randomize
};

// [SECTION] the arithmetic

// Rewrites run[0 .. n) in place as the operation does. `old`, when not null, holds the run's
// values as they were (the history's copy): rotate takes the part it moves round the end from
// there. A run of one is left as it is by reverse, rotate, ramp and smooth. Smooth works
// through a buffer of grafel_op_workbytes (`work`, or one of its own when that is null):
// false, with the run unchanged, when memory for its own runs out.
bool grafel_op_run(grafel_op op, int32_t *run, int64_t n, const grafel_op_args &a,
                   const int32_t *old = nullptr, char *work = nullptr);
// The bytes of the buffer that the pass needs; 0 for none.
long grafel_op_workbytes(grafel_op op, int64_t n, const grafel_op_args &a);

// Whether the operation can change a run of n values with these arguments at all; an
// operation that cannot records no step and sends nothing.
bool grafel_op_changes(grafel_op op, const int32_t *run, int64_t n, const grafel_op_args &a);

// The arguments of op on the view's table, its value range filled in.
grafel_op_args grafel_op_args_of(const grafel *x, int64_t k, double f);

// [SECTION] on the view

// The run the operations work on: the selection clipped to the table, else the whole table.
void grafel_op_span(const grafel *x, int64_t *start, int64_t *end);

// Does op on [start, end) of the view's table as one step of its history (undo and redo give
// back exactly), with the data-changed notification once and one "editbang"; the selection
// stays. A read-only view refuses with a console line naming `name`. False when nothing was
// done. [main]
bool grafel_operate(grafel *x, grafel_op op, int64_t start, int64_t end, const grafel_op_args &a,
                    const char *name);

// The messages "reverse", "rotate [K]", "shift D", "scale F", "quantize STEP", "fill V",
// "invert", "normalize", "randomize", "ramp", "smooth [N]", on the selected run. [main]
void grafel_operation(grafel *x, vn_symbol *sel, long argc, vn_atom *argv);
// "setvalues V": the selected values (or, with no selection, the index under the pointer while
// it is over the view, else the whole table) set to V as "fill" sets them. [main]
void grafel_setvalues(grafel *x, vn_symbol *sel, long argc, vn_atom *argv);

// [SECTION] the operations' messages

// How an operation's message takes its number; `down` takes no number but the optional word
// "down" (k 1), as "sort down".
enum class grafel_op_form : int32_t { none, optional, integer, number, down };
// An operation's message: the name the view registers it under (grafel_operation answers
// every one), and its argument.
struct grafel_op_message {
    const char *name;
    grafel_op op;
    grafel_op_form form;
    int64_t fallback;  // the optional argument's default
    const char *synopsis;  // what the host's help shows: "rotate [K]: rotates the run ..."
};
// The operations' messages, in the order the view registers them: those it had first, or with
// `later` those added after all its other messages (sort, shuffle).
std::span<const grafel_op_message> grafel_op_messages(bool later = false);
// Whether the message runs without an argument: the editor window makes a command of each such
// operation, which it passes on to the view with none.
bool grafel_op_needsnone(const grafel_op_message &m);
// Adds every operation's message to the view's class, in that order: those the view had first
// where its messages stand, and the later ones (sort, shuffle) after all the others.
void grafel_op_register(vn_class *c);
void grafel_op_register_later(vn_class *c);

// [SECTION] keys (view/entry.cpp)

// Whether the view takes the key beyond its tool keys: anything while a number is being
// typed, the arrows, and a digit where a number can start (a selection, or the pointer over
// the view). [main]
bool grafel_entrywants(const grafel *x, long keycode, long textcharacter);
// The number typed into the view and the arrows: true when the key was theirs. A digit (or a
// minus, with a selection) opens the field, Backspace edits it, Return sets the values as
// "setvalues" would, Escape drops it; Up and Down nudge the selected values by 1 (10 with
// Shift), Left and Right move the selection one index (Shift widens it). [main]
bool grafel_entrykey(grafel *x, long keycode, long modifiers, long textcharacter);
// Drops the number being typed, if any (a click outside the field). [main]
void grafel_entrycancel(grafel *x);

// The arrow keys Up and Down: every selected value moves by `by` (one undo step for each run of
// the same key pressed in a row, `key` naming it). Nothing without a selection. [main]
void grafel_nudge(grafel *x, long key, int64_t by);
