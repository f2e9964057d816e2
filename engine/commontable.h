// commontable.h: the table engine that the table box and the view share. Each owner embeds
// one record, creates its inlet and outlets through it, and binds it to a store by name.
#pragma once

#include "host/vn.h"
#include "storage/tabledata.h"
#include "support/numbers.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

struct commontable {
    tabledata *store;        // never null while the owner lives (see commontable_new)
    vn_outlet *valueoutlet;  // left outlet: values, indexes, sizes
    vn_outlet *bangoutlet;   // right outlet: bang after a mouse edit
    vn_object *box;          // the owner's box in its patcher ("#B"); file read errors go there
    vn_object *editbox;      // what the deferred redraw redraws; null: nothing (answered by
                             // "geteditbox")
    vn_object *attrowner;    // whose `size` attribute `set` touches
    uint8_t inpending;       // a right-inlet value waits for the next index
    int32_t cursor;          // where next, prev and goto stand
    uint8_t loadmode;        // each int is stored at loadindex, which then moves on
    uint8_t cursorhold;      // set by goto: the next next/prev stays put once
    uint8_t embed;           // attribute: the values are saved with the patcher
    uint8_t redrawpending;   // the redraw clock is set; later changes wait for it
    int32_t invalue;         // the waiting right-inlet value
    int32_t loadindex;       // the next index load mode writes
    uint8_t edited;          // the view changed values since the last mouse-down
    vn_object *owner;        // the table or view embedding this record
    int32_t editorrect[4];   // left, top, width, height
    vn_clock *redrawclock;   // fires the coalesced redraw; the owner's, freed with the record
    uint8_t editoronload;    // open the editor window once the box is made
    uint8_t setresizes;      // attribute: `set` resizes the table to what it writes
    uint64_t seenchanges;    // the store's change stamp when it last notified (or was bound)
};

// Creation-argument flag bits. The value 4 is no flag: the packed creation number may carry
// it, and it changes nothing.
enum : int32_t {
    COMMONTABLE_FLAG_EDITORONLOAD = 1 << 0,
    COMMONTABLE_FLAG_SIGNED = 1 << 1,
    COMMONTABLE_FLAG_NOTENAME = 1 << 3,
    COMMONTABLE_FLAG_EMBED = 1 << 4,
};

struct commontable_args {
    vn_symbol *name;
    int32_t left, top, right, bottom;
    int32_t flags;
    int32_t range;
    int32_t size;
};

// [SECTION] state and binding
// A typed @size or @range that is not a 32-bit number is reported against errobj (when not
// null) and the default kept.
commontable_args commontable_parseargs(long argc, vn_atom *argv, vn_object *errobj = nullptr);
// Binds the record to its store and makes the owner's inlet, outlets and clock; x->owner is
// set first. False when no store could be had, not even a private one (the console says so):
// the owner then frees itself and is not made, so that no owner lives without a store and
// nothing else checks for one.
// redrawtick is what the redraw clock calls with the owner: the owner's adapter to
// commontable_redraw (commontable_owner<...>::redrawtick).
[[nodiscard]] bool commontable_new(commontable *x, long argc, vn_atom *argv, vn_clock_fn redrawtick);
void commontable_refer(commontable *x, vn_symbol *name, bool warn, bool check);
void commontable_setdata(commontable *x, tabledata *store);
vn_err commontable_notify(commontable *x, vn_object *sender, vn_symbol *msg);
// The redraw after a change, coalesced: while one is pending nothing more is scheduled;
// larger tables wait longer.
void commontable_scheduleredraw(commontable *x);
// What the redraw clock does when it fires: redraws the edit box, if any, and lets the next
// change schedule again. The clock calls it through the owner's adapter (engine/register.h).
void commontable_redraw(commontable *x);
void commontable_free(commontable *x);
void commontable_settabledata(commontable *x, long argc, vn_atom *argv);
void commontable_setpoint(commontable *x, int64_t index, int32_t value, bool notify);
void commontable_fileusage(commontable *x, void *collector);
// The owner's "fileusage" (VN_ARG_CANT) as its callers reach it.
using commontable_fileusage_fn = void (*)(vn_object *owner, void *collector);
void commontable_assist(commontable *x, void *box, long io, long index, char *text);
void commontable_inletinfo(commontable *x, void *box, long index, char *cold);

// Attribute accessors; `x` is the engine record of the owner. `embed` is its field, read and
// written directly (engine/register.h).
vn_err commontable_getname(commontable *x, long *argc, vn_atom **argv);
vn_err commontable_setname(commontable *x, long argc, vn_atom *argv);
vn_err commontable_getsize(commontable *x, long *argc, vn_atom **argv);
vn_err commontable_setsize(commontable *x, long argc, vn_atom *argv);
vn_err commontable_getrange(commontable *x, long *argc, vn_atom **argv);
vn_err commontable_setrange(commontable *x, long argc, vn_atom *argv);
// The range message: n's low 32 bits, at least 2, then the views refresh.
void commontable_tabrange(commontable *x, vn_int n);
vn_err commontable_getfilename(commontable *x, long *argc, vn_atom **argv);
vn_err commontable_setfilename(commontable *x, long argc, vn_atom *argv);

// The on-off attributes, one pair over the byte each keeps: a store's byte (signed, notename)
// says how every view on the table shows the values, so the views hear of a change; the
// engine's own (setresizes, embed) concerns this box alone. A write keeps 0 or 1: any number
// but 0 is on, as the box's text reads it.
template <auto Field>
uint8_t &commontable_flag(commontable *x) {
    if constexpr (std::is_same_v<decltype(Field), uint8_t tabledata::*>)
        return x->store->*Field;
    else
        return x->*Field;
}
// The attribute's name as a template argument, for what the console says of it.
template <size_t N>
struct commontable_attrname {
    char text[N];
    constexpr commontable_attrname(const char (&s)[N]) { std::copy_n(s, N, text); }
};
vn_err commontable_getbyte(uint8_t v, long *argc, vn_atom **argv);
// False, with the reason on the console, when an attribute write brings no value.
bool commontable_hasvalue(commontable *x, long argc, vn_atom *argv, const char *attr);
template <auto Field>
vn_err commontable_getflag(commontable *x, long *argc, vn_atom **argv) {
    return commontable_getbyte(commontable_flag<Field>(x), argc, argv);
}
template <auto Field, commontable_attrname Attr>
vn_err commontable_setflag(commontable *x, long argc, vn_atom *argv) {
    if (!commontable_hasvalue(x, argc, argv, Attr.text)) return VN_ERR_BAD_ARG;
    commontable_flag<Field>(x) = atom_getlong(argv) != 0 ? 1 : 0;
    if constexpr (std::is_same_v<decltype(Field), uint8_t tabledata::*>)
        tabledata_notify_unchanged(x->store);
    return VN_ERR_NONE;
}

// [SECTION] value messages
void commontable_int(commontable *x, vn_int n);
void commontable_in1(commontable *x, vn_int n);
void commontable_float(commontable *x, double f);
void commontable_cancel(commontable *x);
void commontable_list(commontable *x, long argc, vn_atom *argv);
void commontable_set(commontable *x, long argc, vn_atom *argv, bool notify);
void commontable_clear(commontable *x);
void commontable_const(commontable *x, vn_int n);
void commontable_length(commontable *x);
void commontable_min(commontable *x);
void commontable_max(commontable *x);
void commontable_sum(commontable *x);
void commontable_inv(commontable *x, vn_int n);
void commontable_goto(commontable *x, vn_int n);
void commontable_next(commontable *x);
void commontable_prev(commontable *x);
void commontable_dump(commontable *x, long argc, vn_atom *argv);
void commontable_setbits(commontable *x, vn_int index, vn_int high, vn_int width, vn_int value);
void commontable_getbits(commontable *x, vn_int index, vn_int high, vn_int width);
void commontable_send(commontable *x, long argc, vn_atom *argv);
void commontable_load(commontable *x);
void commontable_normal(commontable *x);

// [SECTION] random and quantile
int32_t commontable_weightedindex(commontable *x, double fraction, bool scaled);
// The choice over an array of n values: the walk (a double sum in index order, then the target
// run down value by value until it reaches 0 or below), and the same answer by integer prefix
// sums where that is exact (falling back to the walk elsewhere).
int32_t commontable_weightedwalk(const int32_t *v, int32_t n, double fraction, bool scaled);
int32_t commontable_weightedscan(const int32_t *v, int32_t n, double fraction, bool scaled);
// Where the walk starts: the sum times the fraction (in 1/32768 steps when scaled).
double commontable_weightedtarget(double sum, double fraction, bool scaled);
void commontable_bang(commontable *x);
void commontable_quantile(commontable *x, vn_int n);
void commontable_fquantile(commontable *x, double f);
// `send` with a receiver only: a weighted index for the host's random number as it comes.
void commontable_sendrandom(commontable *x, vn_object *receiver);

// [SECTION] files (deferred by the read and write messages)
void commontable_read(commontable *x, vn_symbol *name);
void commontable_write(commontable *x, vn_symbol *name);
void commontable_deferread(commontable *x, vn_symbol *name);   // defers commontable_read
void commontable_deferwrite(commontable *x, vn_symbol *name);  // defers commontable_write
// Plain-number files: import FILE [COLUMN [SCALE]] (0: every number) and export FILE [csv];
// sound files: import FILE [CHANNEL] and export FILE.wav [RATE [BITS]]; without a name the
// dialog asks. The messages check their arguments, then defer these. SCALE is the message's
// number atom (null for none), each number read multiplied by the decimal it was typed as.
// An import answers what the store's import answered: VN_ERR_NONE when the table took the file.
vn_err commontable_import(commontable *x, vn_symbol *name, long column,
                          const vn_atom *scale = nullptr);
void commontable_export(commontable *x, vn_symbol *name, bool csv, long rate, long bits);
void commontable_importmessage(commontable *x, long argc, vn_atom *argv);
// The arguments of "import" as the message checks them: the file (the empty symbol when none
// is given), the column (0 for every number) and the scale (the atom among argv; null when
// none is given); false, with the console told, for arguments it refuses. For an owner that
// runs the import its own way.
bool commontable_importargs(commontable *x, long argc, vn_atom *argv, vn_symbol **name,
                            long *column, const vn_atom **scale);
void commontable_exportmessage(commontable *x, long argc, vn_atom *argv);

// [SECTION] persistence
void commontable_appendtodictionary(commontable *x, vn_dictionary *d);
void commontable_preset(commontable *x);
vn_err commontable_getvalueof(commontable *x, long *argc, vn_atom **argv);
vn_err commontable_setvalueof(commontable *x, long argc, vn_atom *argv);
