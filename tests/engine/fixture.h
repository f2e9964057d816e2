// fixture.h: a small owner of the engine for tests, driven through the host as a patcher
// would drive a table box: typed from text, messages by selector, outputs into capture
// objects, console lines into a list, clocks in virtual time.
#pragma once

#include "engine/commontable.h"
#include "support/guards.h"
#include "support/methods.h"
#include "support/symbols.h"
#include "vorn/runtime/runtime.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace enginetest {

// "testtable" in "box": the engine record right after the object header, as the table box
// and the view have it. It answers every value message by selector with the same argument
// forms as the table box, the engine attributes and hooks, and "notify" (data-changed to the
// engine, "editbang" as a bang on the right outlet). Its edit box is itself, so that each
// deferred redraw shows in redraws().
struct testtable {
    vn_object ob;
    commontable t;
    long redraws;            // redraws of the box itself so far (see redraws())
    long editbang_count;
    struct Note {
        vn_symbol *msg;
        vn_object *sender;
        void *data;
    };
    std::vector<Note> *notes;  // every notification that reached "notify", in order
};
vn_class *testtable_class();

// "capture" in "nobox": records what reaches its inlet (int, float, bang, list, symbol).
struct Received {
    std::string sel;            // "int", "float", "bang", "list", "symbol"
    std::vector<vn_atom> atoms;
    std::string text() const;   // "bang", "7", "1 2 3", ...
};
struct capture {
    vn_object ob;
    std::vector<Received> *got;
    std::function<void(const Received &)> *hook;  // called after each message when set
};
vn_class *capture_class();

// Frees a host object at the end of a scope.
struct Obj {
    vn_object *p = nullptr;
    Obj() = default;
    explicit Obj(vn_object *o) : p(o) {}
    Obj(Obj &&o) noexcept : p(o.p) { o.p = nullptr; }
    Obj &operator=(Obj &&o) noexcept;
    ~Obj();
    void reset();  // frees now
    vn_object *get() const { return p; }
};

// Parses text as message-file atoms ("64 foo @size 10"); fails the test on a parse fault.
std::vector<vn_atom> atoms(const std::string &text);

// Creates a testtable from typed box text (class arguments only, e.g. "foo @size 10"), known
// on the console by `scriptname`. Null when the host refuses.
testtable *make_table(const std::string &text, const std::string &scriptname = "t");
// The same, owned by the returned guard.
Obj table(const std::string &text, const std::string &scriptname = "t");
inline testtable *tt(const Obj &o) { return reinterpret_cast<testtable *>(o.p); }
inline commontable *ct(const Obj &o) { return &tt(o)->t; }
inline tabledata *store(const Obj &o) { return ct(o)->store; }
// The redraws the box itself was asked for since it was made or since reset_redraws.
long redraws(const Obj &o);
void reset_redraws(const Obj &o);

// Sends atoms as a message box would (a lone int is "int", a symbol first is the selector)
// into inlet `inlet` of x.
vn_err send(vn_object *x, const std::string &text, long inlet = 0);
inline vn_err send(const Obj &o, const std::string &text, long inlet = 0) {
    return send(o.p, text, inlet);
}

// A capture object connected to outlet `outlet` of x (0 = values, 1 = bangs).
struct Watch {
    Obj cap;
    std::vector<Received> &got() const { return *reinterpret_cast<capture *>(cap.p)->got; }
    // Everything received so far as text, one entry per message; clears the record.
    std::vector<std::string> take();
    // The integers received so far; clears the record. Fails the test on anything else.
    std::vector<vn_int> ints();
};
Watch watch(vn_object *x, long outlet = 0);
inline Watch watch(const Obj &o, long outlet = 0) { return watch(o.p, outlet); }
// A capture object on its own (for `send` receivers bound to a symbol).
Obj make_capture();
inline std::vector<Received> &received(const Obj &cap) {
    return *reinterpret_cast<capture *>(cap.p)->got;
}
inline void on_receive(const Obj &cap, std::function<void(const Received &)> f) {
    *reinterpret_cast<capture *>(cap.p)->hook = std::move(f);
}

// Console lines ("error t: TEXT", "warn t: TEXT", ...) while alive; restores the default sink.
struct Console {
    Console();
    ~Console();
    std::vector<std::string> take();  // the lines so far; clears them
    std::vector<std::string> lines;
};

// Values of a store as a vector, and writes a whole table through "set 0 ...".
std::vector<int32_t> values(const tabledata *d);
void fill(const Obj &o, const std::vector<int32_t> &v);

// The weighted choice in its plainest form (a double sum, then the target run down value by
// value), written out again here so that the engine's own walk and scans are checked by it.
int32_t weighted_reference(const std::vector<int32_t> &v, double x, bool scaled);

}  // namespace enginetest
