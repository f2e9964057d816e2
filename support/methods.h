// methods.h: registering a class's messages and attributes from tables, with handlers that
// keep their real types. The argument forms of a message are derived from its handler's
// parameter types, so a table entry cannot disagree with its handler; the few forms that a
// type cannot tell (a method only code calls, an optional symbol or integer) are named, and
// checked against the handler too. A method that the host or other objects call through a type
// of its own (VN_ARG_CANT) is registered with that type, and checked against it.
//
// A message that users send carries its synopsis: its arguments by name, then what it does,
// in one line ("read [FILE]: reads a table file"), which the host's help shows.
//
//   const reg_message messages[] = {
//       reg_message_of<box_bang>("bang", "bang: outputs the count"),     // void (box *)
//       reg_message_of<box_int>("int", "int N: sets the count to N"),    // void (box *, vn_int)
//       reg_message_of<box_read, reg_form::optsym>("read", "read [FILE]: ..."),  // (box *, vn_symbol *)
//       reg_method_of<box_notify, vn_notify_fn>("notify"),       // the type its callers use
//       reg_message_of<box_helper, reg_form::host>("helper"),    // only this module calls it
//   };
//   reg_add_messages(c, messages);
#pragma once

#include "host/vn.h"
#include "support/numbers.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <span>
#include <type_traits>

// [SECTION] Handlers with their real types

// Turns a handler that takes its own record first into a function of the exact type the host
// calls for the argument form, with vn_object * first.
template <auto F>
struct module_thunk;
template <class R, class T, class... A, R (*F)(T *, A...)>
struct module_thunk<F> {
    static R call(vn_object *x, A... a) { return F(reinterpret_cast<T *>(x), a...); }
};
template <auto F>
vn_method module_method() {
    return reinterpret_cast<vn_method>(&module_thunk<F>::call);
}

// Calls a CANT method of another object through the named type Fn (vn_object * first) that
// its owner registered it with: the arguments convert to Fn's parameters, never the other way
// round. Answers false when the object has no such method; *result (when not null) holds the
// method's answer.
//
//   module_call<vn_clipboard_hastext_fn>(cb, cs->s_hastext, &answer);
//   module_call<vn_dblclick_fn>(box, sel);
namespace reg_detail {
template <class Fn>
struct caller;
template <class R, class... A>
struct caller<R (*)(vn_object *, A...)> {
    static bool call(vn_object *x, vn_symbol *sel, R *result, A... args) {
        vn_method m = object_getmethod(x, sel);
        if (!m) return false;
        R r = reinterpret_cast<R (*)(vn_object *, A...)>(m)(x, args...);
        if (result) *result = r;
        return true;
    }
};
template <class... A>
struct caller<void (*)(vn_object *, A...)> {
    static bool call(vn_object *x, vn_symbol *sel, A... args) {
        vn_method m = object_getmethod(x, sel);
        if (!m) return false;
        reinterpret_cast<void (*)(vn_object *, A...)>(m)(x, args...);
        return true;
    }
};
}  // namespace reg_detail
template <class Fn>
inline constexpr auto module_call = &reg_detail::caller<Fn>::call;

// [SECTION] Argument forms from parameter types

// How the forms of a message are found. `typed`: from the parameter types (none; one to four
// vn_int; one double; one vn_symbol *; the selector, a count and the atoms). `host`: a
// VN_ARG_CANT method that no caller reaches here through a named type; one that is so called
// is registered with reg_method_of and that type instead.
// `optsym` and `optlong`: one symbol or one integer that the message may leave out.
enum class reg_form { typed, host, optsym, optlong };

using reg_forms = std::array<int, 4>;  // padded with VN_ARG_END

namespace reg_detail {

// The forms F, padded.
template <int... F>
struct fits {
    static constexpr bool ok = true;
    static constexpr reg_forms value = [] {
        reg_forms f{VN_ARG_END, VN_ARG_END, VN_ARG_END, VN_ARG_END};
        size_t i = 0;
        ((f[i++] = F), ...);
        return f;
    }();
};
template <class>
constexpr int long_form = VN_ARG_LONG;

// The forms for the host-side parameters A (after the object), or none fit (ok false).
template <reg_form Form, class R, class... A>
struct forms_of {
    static constexpr bool ok = false;
    static constexpr reg_forms value{};
};
template <class R, class... A>
struct forms_of<reg_form::host, R, A...> : fits<VN_ARG_CANT> {};
template <>
struct forms_of<reg_form::typed, void> : fits<> {};
template <class... A>
    requires(sizeof...(A) >= 1 && sizeof...(A) <= 4 && (std::is_same_v<A, vn_int> && ...))
struct forms_of<reg_form::typed, void, A...> : fits<long_form<A>...> {};
template <>
struct forms_of<reg_form::typed, void, double> : fits<VN_ARG_FLOAT> {};
template <>
struct forms_of<reg_form::typed, void, vn_symbol *> : fits<VN_ARG_SYM> {};
template <>
struct forms_of<reg_form::typed, void, vn_symbol *, long, vn_atom *> : fits<VN_ARG_GIMME> {};
template <>
struct forms_of<reg_form::optsym, void, vn_symbol *> : fits<VN_ARG_DEFSYM> {};
template <>
struct forms_of<reg_form::optlong, void, vn_int> : fits<VN_ARG_DEFLONG> {};

template <reg_form Form, class Fn>
struct forms_of_fn;
template <reg_form Form, class R, class... A>
struct forms_of_fn<Form, R (*)(vn_object *, A...)> : forms_of<Form, R, A...> {};

}  // namespace reg_detail

// Whether a host-side method of type Fn (vn_object * first) can be registered with Form;
// for tests and static checks.
template <reg_form Form, class Fn>
constexpr bool reg_form_fits = reg_detail::forms_of_fn<Form, Fn>::ok;

// [SECTION] Message tables

struct reg_message {
    const char *name;
    vn_method fn;
    reg_forms forms;
    // "NAME ARGS...: what it does", one line; null for a method only code calls (VN_ARG_CANT,
    // reg_form::host). Added as the method's "synopsis" property.
    const char *synopsis = nullptr;

    constexpr reg_message with_synopsis(const char *text) const {
        reg_message m = *this;
        m.synopsis = text;
        return m;
    }
};

// The entry for a host-side method Call (vn_object * first): its forms come from its type.
template <auto Call, reg_form Form = reg_form::typed>
reg_message reg_message_call(const char *name, const char *synopsis = nullptr) {
    using info = reg_detail::forms_of_fn<Form, decltype(Call)>;
    static_assert(info::ok, "the handler's parameter types do not take this argument form");
    return {name, reinterpret_cast<vn_method>(Call), info::value, synopsis};
}
// The entry for a handler that takes its own record first.
template <auto F, reg_form Form = reg_form::typed>
reg_message reg_message_of(const char *name, const char *synopsis = nullptr) {
    return reg_message_call<&module_thunk<F>::call, Form>(name, synopsis);
}

// The entry for a method that the host or other objects call through the named type Fn
// (VN_ARG_CANT; the types are in host/ beside their contracts): Call must be exactly Fn.
template <auto Call, class Fn>
reg_message reg_method_call(const char *name) {
    static_assert(std::is_same_v<decltype(Call), Fn>,
                  "the handler's type is not the type its callers call it through");
    return {name, reinterpret_cast<vn_method>(Call), reg_detail::fits<VN_ARG_CANT>::value};
}
template <auto F, class Fn>
reg_message reg_method_of(const char *name) {
    return reg_method_call<&module_thunk<F>::call, Fn>(name);
}

// Adds the messages to the class in the order given, each with its synopsis.
void reg_add_messages(vn_class *c, std::span<const reg_message> messages);

// [SECTION] Attribute tables

struct reg_attr {
    const char *name;
    vn_symbol *vn_common_symbols::*type;  // the attribute type, from the host's common symbols
    long flags;                           // VN_ATTR_*
    vn_attr_getter get;                   // null: the field is read
    vn_attr_setter set;                   // null: the field is written
    long offset;                          // of the field in the record; -1 for accessors only

    constexpr reg_attr with_setter(vn_attr_setter s) const {
        reg_attr a = *this;
        a.set = s;
        return a;
    }
    constexpr reg_attr with_flags(long f) const {
        reg_attr a = *this;
        a.flags = f;
        return a;
    }
};

// A setter that takes its own record first, as the host calls it.
template <auto F>
constexpr vn_attr_setter reg_setter() {
    static_assert(std::is_same_v<decltype(&module_thunk<F>::call), vn_attr_setter>,
                  "a setter takes (record, attribute, long argc, vn_atom *argv)");
    return &module_thunk<F>::call;
}

// Adds one attribute, or each in the order given. VN_ERR_DUPLICATE as class_addattr.
vn_err reg_add_attr(vn_class *c, const reg_attr &a);
void reg_add_attrs(vn_class *c, std::span<const reg_attr> attrs);

// [SECTION] Properties of attributes and messages

// Labels go through the host's translation of user-interface text; words are symbols; the
// rest are parsed as numbers.
enum class reg_kind { number, word, label };
struct reg_prop {
    const char *of;    // the attribute or message
    const char *name;  // the property
    reg_kind kind;
    const char *value;
};
// Each property in the order given (an attribute's properties keep their order).
void reg_add_attr_props(vn_class *c, std::span<const reg_prop> props);
// Properties of messages, on the method objects of the class's registry; labels are words.
void reg_add_message_props(vn_class *c, std::span<const reg_prop> props);
