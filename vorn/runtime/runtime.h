// runtime.h: the host's own interface between its runtime and the rest of vorn (patchers, the
// program, tests). Not part of what modules see: modules use host/ only.
#pragma once

#include "host/vn.h"
#include "vorn/files/files.h"  // paths, dialogs, whole-file writes, message-file text

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vorn {

// [SECTION] Console
enum class Level { post, warn, error };
struct ConsoleLine {
    Level level;
    std::string name;  // the object's display name; empty for lines without an object
    std::string text;
};
// Every console line passes through here. The default sink prints format_line(): errors and
// warnings on standard error, posts on standard output, each stream flushed in turn.
using ConsoleSink = std::function<void(const ConsoleLine &)>;
void console_set_sink(ConsoleSink sink);  // an empty sink restores the default
void console_emit(const ConsoleLine &line);  // the one function every console line passes
// The error lines emitted so far, whatever the sink: a run with any exits 1.
long console_error_count();
// "error NAME: TEXT", "warn NAME: TEXT", "post: TEXT", "post NAME: TEXT", "error: TEXT"
std::string format_line(const ConsoleLine &line);
// The text of a printf format and its arguments; empty for a null format or one that
// vsnprintf refuses. Every formatted text of the host goes through it.
std::string vformat(const char *fmt, va_list ap);

// [SECTION] Names of objects
// The script name an object is known by; it names console lines about the object.
void object_set_scriptname(vn_object *x, const std::string &name);
std::string object_scriptname(vn_object *x);  // empty when none
// The script name of the object, else of its "#B" box, else its class name.
std::string object_display_name(vn_object *x);

// [SECTION] Atoms as text (the message-file form: %g floats with a '.', symbols as text)
std::string atom_to_text(const vn_atom &a);
std::string atoms_to_text(long argc, const vn_atom *argv);  // separated by one space
// Parses text as message-file atoms (integers, floats, symbols with backslash escapes).
// ';' ends a message: messages come back one vector each. False with *error on a fault.
bool text_to_messages(const std::string &text, std::vector<std::vector<vn_atom>> &out,
                      std::string *error);
// Writes messages in the message-file text form (one space between atoms, lines wrapped
// near 80 columns, each message ended by ";\n").
std::string messages_to_text(const std::vector<std::vector<vn_atom>> &messages);

// [SECTION] Classes, methods and attributes, as the host and tests see them
std::vector<vn_symbol *> class_method_names(vn_class *c);  // in registration order
std::vector<vn_symbol *> class_attr_names(vn_class *c);    // in registration order
bool class_has_method(vn_class *c, vn_symbol *sel);
// The argument forms a method was registered with (VN_ARG_*), empty for none.
std::vector<int> class_method_forms(vn_class *c, vn_symbol *sel);
// A property of a class's attribute ("save", "label", "default", ...); false when absent.
bool class_attr_property(vn_class *c, vn_symbol *attr, vn_symbol *prop, std::vector<vn_atom> &out);
// A property added to a method with object_addattr_parse ("undocumented", "synopsis").
bool class_method_property(vn_class *c, vn_symbol *sel, vn_symbol *prop, std::vector<vn_atom> &out);
long class_attr_flags(vn_class *c, vn_symbol *attr);  // -1 when absent
// The attribute's type ("long", "symbol", "float64", ...), null when absent; *count gets the
// largest count of an array attribute, 0 for one of a single value.
vn_symbol *class_attr_type(vn_class *c, vn_symbol *attr, long *count);
std::vector<vn_class *> classes_in(vn_symbol *name_space);  // in registration order
// Who keeps objects' attributes in a document (the patchers): `keeps` says whether x's
// attribute is kept, asked before a set; `changed` hears once the value of a kept one changed
// (set by name to a value other than it had, or touched). Null functions hear nothing.
struct AttrKeeper {
    bool (*keeps)(vn_object *x, vn_symbol *attr) = nullptr;
    void (*changed)(vn_object *x, vn_symbol *attr) = nullptr;
};
void attr_set_keeper(const AttrKeeper &keeper);
// For vorn's own classes that pass on whatever reaches them (printers, receivers): a method of
// the VN_ARG_GIMME type that takes every selector the class has no method for. Module classes
// never get one: for them an unknown selector stays the console error.
void class_set_catchall(vn_class *c, vn_method gimme);
// A VN_ARG_CANT method of x, as the named type of host/ that its class registered it with;
// null when x has none. Every call the host makes on a module's method goes through one.
template <class Fn>
Fn cant_method(vn_object *x, vn_symbol *sel) {
    return reinterpret_cast<Fn>(object_getmethod(x, sel));
}
// A VN_ARG_CANT method the host defines, for class_addmethod: f must have exactly the named
// type Fn that its callers call it through.
template <class Fn>
vn_method cant_entry(Fn f) {
    return reinterpret_cast<vn_method>(f);
}

// [SECTION] Inlets, outlets and cords
long object_inlet_count(vn_object *x);   // 1 + proxy inlets
long object_outlet_count(vn_object *x);
// Delivers a message to inlet n of x as a patch cord would: inlet 0 by selector, a proxy
// inlet N as "inN" (ints and floats). Unknown selector: the console error.
vn_err object_send(vn_object *x, long inlet, vn_symbol *sel, long argc, vn_atom *argv);
// The selector and atoms a message box would send for a list of atoms: a lone integer is
// "int", a lone float "float", several atoms starting with a number "list", a symbol first
// is the selector.
void message_from_atoms(const std::vector<vn_atom> &atoms, vn_symbol **sel, std::vector<vn_atom> &args);
vn_err connect(vn_object *src, long outlet, vn_object *dst, long inlet);
vn_err disconnect(vn_object *src, long outlet, vn_object *dst, long inlet);
struct Cord {
    vn_object *src;
    long outlet;
    vn_object *dst;
    long inlet;
};
std::vector<Cord> object_cords(vn_object *src);  // outgoing cords, in order of connection

// [SECTION] Boxes
long box_redraw_count(vn_object *b);  // redraw requests since the last call; resets the count
// Windows: whether the box asked for a redraw since the last call (apart from the count above);
// redraw_serial() grows with every request anywhere, so a frame without one skips the look.
bool box_take_unpainted(vn_object *b);
uint64_t redraw_serial();
// UI box classes (jbox_initclass): the mark and the class's flag word.
void class_mark_box(vn_class *c, long flags);
bool class_is_box(vn_class *c);
long class_box_flags(vn_class *c);
// Attributes the host adds to classes (patching_rect, style) are marked as the host's.
void attr_mark_host(vn_object *attr);
// The attribute has a getter of the class's own: its value lives outside the box, and a new
// box must not be given a default for it.
bool class_attr_own_getter(vn_class *c, vn_symbol *attr);

// [SECTION] Menu commands (class_addcommand)
std::vector<vn_symbol *> class_command_names(vn_class *c);  // in order of adding
bool class_has_command(vn_class *c, vn_symbol *cmd);
// The command's state as a window asks for it: through the owner's "updatecommand" when it
// has one, else the enabler (1 when it has none); -1 when the class has no such command.
long command_enabled(vn_object *x, vn_symbol *cmd);
// Runs the command's function (whatever its state: the caller asked); false when the class
// has no such command. *result gets its code.
bool command_run(vn_object *x, vn_symbol *cmd, long *result);
// Check marks per object and command, as enablers set them; 0 when never set.
void command_set_checked(vn_object *x, vn_symbol *cmd, long checked);
long command_checked(vn_object *x, vn_symbol *cmd);

// Drops every client's attachment to x (a freer that has told them of its end already).
void object_detach_clients(vn_object *x);

// [SECTION] Acting objects
// While a scope is alive, x is the object the host is working for (the receiver of a script
// message, a deferred call or a clock, a box being created): what is made meanwhile, such as a
// window, belongs to it.
struct ActingScope {
    explicit ActingScope(vn_object *x);
    ~ActingScope();
    ActingScope(const ActingScope &) = delete;
    ActingScope &operator=(const ActingScope &) = delete;
    vn_object *x;
    ActingScope *outer;
};
const ActingScope *acting_innermost();  // null when the host acts for no one

// [SECTION] Messages being delivered
// While a scope is alive the host is handing x a message (a method by selector, a menu
// command, or a deferred call). A file prompt that must not wait inside it has it delivered
// again once the user answers, with the answer ready for the prompt then.
enum class Delivered { method, command, deferred };
struct DeliveryScope {
    DeliveryScope(Delivered kind, vn_object *x, vn_symbol *sel, long argc, const vn_atom *argv,
                  vn_defer_fn fn = nullptr);
    ~DeliveryScope();
    DeliveryScope(const DeliveryScope &) = delete;
    DeliveryScope &operator=(const DeliveryScope &) = delete;
    Delivered kind;
    vn_object *x;
    vn_symbol *sel;
    long argc;
    const vn_atom *argv;
    vn_defer_fn fn;  // the deferred call's function
    DeliveryScope *outer;
};
// The innermost delivery, copied so that it can be made again later.
struct Redelivery {
    Delivered kind = Delivered::method;
    vn_object *x = nullptr;
    uint64_t serial = 0;  // x's, so that another object at the same address is never sent it
    vn_symbol *sel = nullptr;
    std::vector<vn_atom> args;
    vn_defer_fn fn = nullptr;
};
// False outside every delivery.
bool delivery_capture(Redelivery &out);
// Sends it again under an acting scope for its object; false (sending nothing) when that
// object has been freed since, or a command of it is no longer enabled.
bool redeliver(const Redelivery &r);
// x's serial, unique over the run; 0 when x is no live host object.
uint64_t object_serial(vn_object *x);

// [SECTION] Object extensions and creation inside a patcher
void object_obex_store(vn_object *x, vn_symbol *key, vn_object *value);
// While a scope is alive, the next object allocated of `cls` (or of any class when cls is
// null) gets the box, patcher and script name as its "#B", "#P" and script name, so that a
// creator's messages name it from the start.
struct CreationScope {
    CreationScope(vn_class *cls, vn_object *box, vn_object *patcher, const std::string &scriptname);
    ~CreationScope();
    vn_object *created() const;  // the object that took the scope, or null
    CreationScope(const CreationScope &) = delete;
    CreationScope &operator=(const CreationScope &) = delete;
  private:
    void *prev_;
    vn_class *cls_;
    vn_object *box_, *patcher_;
    std::string name_;
    vn_object *created_ = nullptr;
    friend void take_creation_scope(vn_object *);
};
void take_creation_scope(vn_object *x);  // called by object_alloc

// Host classes made by vorn itself (patchers, printers, ...), with a C++ constructor.
vn_class *class_make(const char *name, vn_creator creator, vn_freer freer, long size);

// [SECTION] Scheduler
void run_deferred();      // runs queued deferred calls until none is left
void advance(double ms);  // moves virtual time, firing clocks and deferred calls in order
double now();             // virtual milliseconds since start
bool has_pending();       // deferred calls or set clocks remain
void set_realtime(bool on);  // windowed runs: now() follows the wall clock; advance(0) fires what is due
// Milliseconds from now() to the next armed clock (0 when a deferred call waits or a clock is
// late); infinity when nothing is due.
double next_due();

// [SECTION] Event context
struct EventContextScope {
    EventContextScope(int32_t kind, int32_t code);
    ~EventContextScope();
    EventContextScope(const EventContextScope &) = delete;
    EventContextScope &operator=(const EventContextScope &) = delete;
  private:
    vn_eventcontext rec_;
};

// [SECTION] Memory
// The nth allocation from now fails (1 = the next one); 0 turns failure off.
void mem_fail_nth(long n);
long mem_allocation_count();  // allocations attempted since start
long mem_live_blocks();       // pointers and handles not yet freed
long object_live_count();     // host objects not yet freed
bool object_alive(const void *x);  // x is a host object not yet freed
// Pointers and handles larger than `bytes` fail as when memory runs out; 0 lifts the limit.
// For runs that must stay within a machine's memory whatever sizes their input asks for.
void mem_set_limit(long bytes);
// Pointers and handles that would take the bytes held in all of them past `bytes` fail as
// when memory runs out; 0 or less restores the default, the machine's physical memory.
void mem_set_total_limit(long long bytes);
long long mem_live_bytes();  // bytes in pointers and handles not yet freed, and taken below
// Memory the host holds outside blocks (pictures, window framebuffers) counts against the same
// limit: false, with nothing counted, when `bytes` more would pass it. Given back when freed.
bool mem_take_bytes(long long bytes);
void mem_give_bytes(long long bytes);
long long mem_room();  // bytes that may still be taken before the limit
long long mem_total_limit();  // the limit on bytes in blocks at once (physical memory by default)

// [SECTION] Preferences
// The host's preferences: one object registered as "preferences" in the "nobox" namespace,
// whose attributes modules read with the ordinary attribute calls. Its attribute "undolimit"
// (long) is the bytes of values each table view's undo history may keep: a quarter of the
// memory limit unless set (0 sets it back).
void prefs_setup();
// The undo limit as given (--undo-limit); 0 or less restores the default.
void prefs_set_undo_limit(long long bytes);

// [SECTION] Random
void random_seed(uint32_t seed);

// [SECTION] Dictionaries and message buffers, from C++
struct DictEntry {
    vn_symbol *key;
    std::vector<vn_atom> atoms;
};
std::vector<DictEntry> dictionary_entries(vn_dictionary *d);  // in order
// The entries in place, without a copy: valid until the dictionary changes.
const std::vector<DictEntry> &dictionary_entries_ref(vn_dictionary *d);
// dictionary_appendatoms taking the atoms over instead of copying them.
vn_err dictionary_put_atoms(vn_dictionary *d, vn_symbol *key, std::vector<vn_atom> &&atoms);
std::vector<std::vector<vn_atom>> binbuf_messages(vn_binbuf *b);

}  // namespace vorn
