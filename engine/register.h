// register.h: the engine's messages and attributes, one table each, which every class that
// embeds a commontable applies to itself. The adapters are templates over the owner's record,
// so the engine knows no owner by name.
//
// How an owner registers (its record embeds the engine as member `t`):
//
//   using eng = commontable_owner<mybox, &mybox::t>;
//   const reg_message messages[] = {           // the class's order, engine and own interleaved
//       eng::message(CT_MSG_INT),
//       reg_method_of<mybox_paint, vn_paint_fn>("paint"),
//       eng::message(CT_MSG_BANG),
//       ...
//   };
//   reg_add_messages(c, messages);             // or eng::messages() for all, in engine order
//
//   const reg_attr attrs[] = {
//       eng::attr(CT_ATTR_NAME).with_setter(reg_setter<mybox_setname>()),
//       eng::attr(CT_ATTR_SIZE),
//       {"tool", &vn_common_symbols::s_long, 0, nullptr, nullptr, offsetof(mybox, tool)},
//   };
//   reg_add_attrs(c, attrs);                   // or reg_add_attr one by one, between stickies
//   reg_add_attr_props(c, props);              // the owner's labels, styles, defaults, ...
//
// The engine's entries carry no properties: each owner shows the same attribute its own way.
#pragma once

#include "engine/commontable.h"
#include "support/methods.h"

#include <cstddef>
#include <cstring>
#include <span>
#include <type_traits>

// [SECTION] The tables

// Every message the engine answers: id, name, handler (engine record first), argument form
// (reg_form's names) or, for a method its callers reach through a named type, that type, and
// the synopsis that the host's help shows (null for a method only code calls). Handlers that
// take a count and atoms are registered as lists (VN_ARG_GIMME) and do not see the selector.
#define COMMONTABLE_MESSAGES(X)                                    \
    X(INT, "int", commontable_int, typed, \
      "int N: outputs the value at index N") \
    X(FLOAT, "float", commontable_float, typed, \
      "float X: outputs the value at index X, taken toward zero") \
    X(INV, "inv", commontable_inv, typed, \
      "inv N: outputs the first index holding N, walking from 0 while values are not above N") \
    X(QUANTILE, "quantile", commontable_quantile, typed, \
      "quantile N: outputs the index where the running sum first reaches N/32768 of the whole") \
    X(FQUANTILE, "fquantile", commontable_fquantile, typed, \
      "fquantile X: outputs the index where the running sum first reaches the fraction X of it") \
    X(BANG, "bang", commontable_bang, typed, \
      "bang: outputs an index at random, each as likely as its value's share of the sum") \
    X(SUM, "sum", commontable_sum, typed, \
      "sum: outputs the sum of the values, wrapping at 32 bits") \
    X(SET, "set", commontable_setmessage, typed, \
      "set START V ...: stores the values from index START on") \
    X(CLEAR, "clear", commontable_clear, typed, \
      "clear: sets every value to 0") \
    X(CONST, "const", commontable_const, typed, \
      "const N: sets every value to N") \
    X(IN1, "in1", commontable_in1, typed, \
      "in1 N: (the right inlet) N waits to be stored at the next index the left inlet gets") \
    X(LENGTH, "length", commontable_length, typed, \
      "length: outputs the number of values") \
    X(NEXT, "next", commontable_next, typed, \
      "next: moves the cursor one up, wrapping, and outputs the value there") \
    X(GOTO, "goto", commontable_goto, typed, \
      "goto N: puts the cursor at index N") \
    X(PREV, "prev", commontable_prev, typed, \
      "prev: moves the cursor one down, wrapping, and outputs the value there") \
    X(MAX, "max", commontable_max, typed, \
      "max: outputs the largest value") \
    X(LIST, "list", commontable_list, typed, \
      "list I V ...: stores each value V at its index I") \
    X(MIN, "min", commontable_min, typed, \
      "min: outputs the smallest value") \
    X(DUMP, "dump", commontable_dump, typed, \
      "dump [START [END]]: outputs each value from START to END, END included") \
    X(SETBITS, "setbits", commontable_setbits, typed, \
      "setbits I HIGH WIDTH V: writes V into the WIDTH bits from bit HIGH down of the value at I") \
    X(GETBITS, "getbits", commontable_getbits, typed, \
      "getbits I HIGH WIDTH: outputs the WIDTH bits from bit HIGH down of the value at I") \
    X(READ, "read", commontable_deferread, optsym, \
      "read [FILE]: reads a table file into the table (no FILE: the open dialog asks)") \
    X(WRITE, "write", commontable_deferwrite, optsym, \
      "write [FILE]: writes the table to a table file (no FILE: the save dialog asks)") \
    X(LOAD, "load", commontable_load, typed, \
      "load: stores each int that follows at the next index from 0, until normal") \
    X(NORMAL, "normal", commontable_normal, typed, \
      "normal: ends load: an int is an index again") \
    X(SEND, "send", commontable_send, typed, \
      "send NAME [I [V] | length]: sends NAME bang's choice, the value at I or the length; " \
      "with V stores V at I") \
    X(PRESET, "preset", commontable_preset, typed, \
      "preset: gives the values to the host's presets") \
    X(REFER, "refer", commontable_refermessage, typed, \
      "refer NAME: moves the box to the table NAME") \
    X(CANCEL, "cancel", commontable_cancel, typed, \
      "cancel: drops the value waiting from the right inlet") \
    X(GETVALUEOF, "getvalueof", commontable_getvalueof, vn_getvalueof_fn, nullptr) \
    X(ASSIST, "assist", commontable_assist, vn_assist_fn, nullptr) \
    X(INLETINFO, "inletinfo", commontable_inletinfo, vn_inletinfo_fn, nullptr) \
    X(FILEUSAGE, "fileusage", commontable_fileusage, commontable_fileusage_fn, nullptr) \
    X(SETVALUEOF, "setvalueof", commontable_setvalueofmessage, vn_setvalueof_fn, nullptr) \
    X(CLEARCLKSET, "clearclkset", commontable_clearclkset, vn_clearclkset_fn, nullptr) \
    X(GETEDITBOX, "geteditbox", commontable_geteditbox, vn_geteditbox_fn, nullptr) \
    X(GETEDITBANG, "geteditbang", commontable_geteditbang, vn_geteditbang_fn, nullptr) \
    X(IMPORT, "import", commontable_importmessage, typed, \
      "import FILE [COLUMN [SCALE]]: reads plain numbers or a sound file into the table") \
    X(EXPORT, "export", commontable_exportmessage, typed, \
      "export FILE [csv | RATE [BITS]]: writes the values as plain numbers (index,value lines " \
      "for csv) or, by the name's end, a sound file")

// Every attribute the engine serves: id, name, type, attribute flags, then either the engine
// field of an on-off attribute that is read directly and written by commontable_setflag
// (FIELD), its getter and setter (ACCESSORS; a null getter makes the attribute unreadable by
// code), or the record and byte of an on-off attribute (FLAG: commontable_getflag and
// commontable_setflag over that byte).
#define COMMONTABLE_ATTRS(FIELD, ACCESSORS, FLAG)                                              \
    FIELD(EMBED, "embed", s_char, 0, embed)                                                    \
    FLAG(NOTENAME, "notename", s_char, 0, tabledata, notename)                                 \
    FLAG(SIGNED, "signed", s_char, 0, tabledata, issigned)                                     \
    FLAG(SETRESIZES, "setresizes", s_char, 0, commontable, setresizes)                         \
    ACCESSORS(TABLE_DATA, "table_data", s_atom, VN_ATTR_GET_OPAQUE | VN_ATTR_GET_OPAQUE_USER,  \
              nullptr, commontable_settabledata)                                               \
    ACCESSORS(SIZE, "size", s_long, 0, commontable_getsize, commontable_setsize)               \
    ACCESSORS(RANGE, "range", s_long, 0, commontable_getrange, commontable_setrange)           \
    ACCESSORS(NAME, "name", s_sym, 0, commontable_getname, commontable_setname)                \
    ACCESSORS(FILENAME, "filename", s_sym, 0, commontable_getfilename, commontable_setfilename)

#define COMMONTABLE_MESSAGE_ID(id, name, fn, form, synopsis) CT_MSG_##id,
enum commontable_message : int { COMMONTABLE_MESSAGES(COMMONTABLE_MESSAGE_ID) CT_MSG_COUNT };
#undef COMMONTABLE_MESSAGE_ID

#define COMMONTABLE_ATTR_ID(id, ...) CT_ATTR_##id,
enum commontable_attr : int { COMMONTABLE_ATTRS(COMMONTABLE_ATTR_ID, COMMONTABLE_ATTR_ID, COMMONTABLE_ATTR_ID) CT_ATTR_COUNT };
#undef COMMONTABLE_ATTR_ID

// The engine operations in the shape of their messages.
// "set": the values change and every view on the table hears of it.
void commontable_setmessage(commontable *x, long argc, vn_atom *argv);
// "refer": warns of a name that something else holds, and checks the name.
void commontable_refermessage(commontable *x, vn_symbol *name);
// "setvalueof": the host's stored values are written, then every box on the table hears
// "values_restored". A write that found no memory changed nothing; the host learns it.
vn_err commontable_setvalueofmessage(commontable *x, long argc, vn_atom *argv);
// The owner's hooks that other objects call: "clearclkset" lets the next change schedule a
// redraw; "geteditbox" answers the box the redraw redraws, "geteditbang" the right outlet.
void commontable_clearclkset(commontable *x);
vn_object *commontable_geteditbox(commontable *x);
vn_outlet *commontable_geteditbang(commontable *x);

// [SECTION] The adapters, for an owner record whose member Engine is its engine record

namespace commontable_detail {

template <class Owner, commontable Owner::*Engine>
commontable *engine_of(vn_object *x) {
    return &(reinterpret_cast<Owner *>(x)->*Engine);
}

// A message handler as the host calls it on the owner.
template <class Owner, commontable Owner::*Engine, auto F, class Fn = decltype(F)>
struct message_call;
template <class Owner, commontable Owner::*Engine, auto F, class R, class... A>
struct message_call<Owner, Engine, F, R (*)(commontable *, A...)> {
    static R call(vn_object *x, A... a) { return F(engine_of<Owner, Engine>(x), a...); }
};
// Lists: the host passes the selector first; the engine does not want it.
template <class Owner, commontable Owner::*Engine, auto F>
struct message_call<Owner, Engine, F, void (*)(commontable *, long, vn_atom *)> {
    static void call(vn_object *x, vn_symbol *, long argc, vn_atom *argv) {
        F(engine_of<Owner, Engine>(x), argc, argv);
    }
};

// The third column of COMMONTABLE_MESSAGES: a form by its name, or a method type.
template <reg_form Form>
struct form_named {
    static constexpr reg_form form = Form;
};
namespace forms {
using typed = form_named<reg_form::typed>;
using host = form_named<reg_form::host>;
using optsym = form_named<reg_form::optsym>;
using optlong = form_named<reg_form::optlong>;
}  // namespace forms
template <class>
constexpr bool is_form_named = false;
template <reg_form Form>
constexpr bool is_form_named<form_named<Form>> = true;
template <auto Call, class Form>
reg_message entry(const char *name, const char *synopsis) {
    if constexpr (is_form_named<Form>)
        return reg_message_call<Call, Form::form>(name, synopsis);
    else
        return reg_method_call<Call, Form>(name).with_synopsis(synopsis);
}

template <class Owner, commontable Owner::*Engine, auto G>
vn_err get_call(vn_object *x, vn_object *, long *argc, vn_atom **argv) {
    return G(engine_of<Owner, Engine>(x), argc, argv);
}
template <class Owner, commontable Owner::*Engine, auto S>
vn_err set_call(vn_object *x, vn_object *, long argc, vn_atom *argv) {
    if constexpr (std::is_void_v<decltype(S(nullptr, 0, nullptr))>) {
        S(engine_of<Owner, Engine>(x), argc, argv);
        return VN_ERR_NONE;
    } else {
        return S(engine_of<Owner, Engine>(x), argc, argv);
    }
}
template <class Owner, commontable Owner::*Engine, auto G>
constexpr vn_attr_getter getter() {
    if constexpr (std::is_null_pointer_v<decltype(G)>)
        return nullptr;
    else
        return &get_call<Owner, Engine, G>;
}

// Where the engine's field lies in the owner's record: owners are plain records (the host
// allocates them), so the place is read from one that is never built.
template <class Owner, commontable Owner::*Engine>
long field_offset(size_t in_engine) {
    static_assert(std::is_standard_layout_v<commontable>, "the engine record is a plain record");
    union probe {
        Owner o;
        unsigned char bytes[sizeof(Owner)];
        probe() {}
        ~probe() {}
    } p;
    return static_cast<long>(reinterpret_cast<unsigned char *>(&(p.o.*Engine)) - p.bytes +
                             static_cast<std::ptrdiff_t>(in_engine));
}

}  // namespace commontable_detail

// The engine's tables for one owner class.
template <class Owner, commontable Owner::*Engine>
struct commontable_owner {
    // All messages, in the engine's order.
    static std::span<const reg_message> messages() {
        using namespace commontable_detail::forms;
#define COMMONTABLE_MESSAGE_ENTRY(id, name, fn, form, synopsis)                                \
    commontable_detail::entry<&commontable_detail::message_call<Owner, Engine, fn>::call,     \
                              form>(name, synopsis),
        static const reg_message entries[] = {COMMONTABLE_MESSAGES(COMMONTABLE_MESSAGE_ENTRY)};
#undef COMMONTABLE_MESSAGE_ENTRY
        return entries;
    }
    static const reg_message &message(commontable_message id) { return messages()[id]; }
    // What the engine's redraw clock calls with the owner (commontable_new).
    static void redrawtick(vn_object *x) { commontable_redraw(commontable_detail::engine_of<Owner, Engine>(x)); }
    // By name; null when the engine has no such message.
    static const reg_message *message(const char *name) {
        for (const reg_message &m : messages())
            if (std::strcmp(m.name, name) == 0) return &m;
        return nullptr;
    }

    // All attributes, in the engine's order, without properties.
    static std::span<const reg_attr> attrs() {
#define COMMONTABLE_ATTR_FIELD(id, name, type, flags, field)                                   \
    reg_attr{name, &vn_common_symbols::type, flags, nullptr,                                   \
             &commontable_detail::set_call<Owner, Engine,                                      \
                                           commontable_setflag<&commontable::field, name>>,    \
             commontable_detail::field_offset<Owner, Engine>(offsetof(commontable, field))},
#define COMMONTABLE_ATTR_ACCESSORS(id, name, type, flags, get, set)                            \
    reg_attr{name, &vn_common_symbols::type, flags,                                            \
             commontable_detail::getter<Owner, Engine, get>(),                                 \
             &commontable_detail::set_call<Owner, Engine, set>, -1},
#define COMMONTABLE_ATTR_FLAG(id, name, type, flags, record, field)                            \
    reg_attr{name, &vn_common_symbols::type, flags,                                            \
             &commontable_detail::get_call<Owner, Engine, commontable_getflag<&record::field>>, \
             &commontable_detail::set_call<Owner, Engine,                                      \
                                           commontable_setflag<&record::field, name>>,         \
             -1},
        static const reg_attr entries[] = {COMMONTABLE_ATTRS(
            COMMONTABLE_ATTR_FIELD, COMMONTABLE_ATTR_ACCESSORS, COMMONTABLE_ATTR_FLAG)};
#undef COMMONTABLE_ATTR_FIELD
#undef COMMONTABLE_ATTR_ACCESSORS
#undef COMMONTABLE_ATTR_FLAG
        return entries;
    }
    static const reg_attr &attr(commontable_attr id) { return attrs()[id]; }
    static const reg_attr *attr(const char *name) {
        for (const reg_attr &a : attrs())
            if (std::strcmp(a.name, name) == 0) return &a;
        return nullptr;
    }
};
