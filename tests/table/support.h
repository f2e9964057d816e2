// support.h: what the table box's tests share: the module registered once, boxes typed from
// text, messages sent through inlets, outlets and console lines captured, and a stand-in editor
// window that records what the box asks of it.
#pragma once

#include "engine/commontable.h"
#include "table/table.h"
#include "table/tablewindow.h"
#include "support/guards.h"
#include "support/methods.h"
#include "support/symbols.h"
#include "vorn/runtime/runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tabletest {

std::vector<vn_atom> atoms(const std::string &text);
std::string text(const std::vector<vn_atom> &a);

// A table box typed from its arguments ("64 foo @size 10"), freed with the guard.
struct Box {
    table *x = nullptr;
    explicit Box(const std::string &args, const std::string &scriptname = "t");
    ~Box();
    void free();
    Box(const Box &) = delete;
    Box &operator=(const Box &) = delete;
    vn_object *obj() const { return &x->t_ob; }
    tabledata *store() const { return x->t.store; }
    std::vector<int32_t> values() const;
    void send(const std::string &msg, long inlet = 0) const;  // as a message box would
};

// Records what reaches its inlet, one text per message ("bang", "7", "1 2").
struct Watch {
    vn_object *cap;
    Watch(vn_object *x, long outlet);
    ~Watch();
    std::vector<std::string> take();
    Watch(const Watch &) = delete;
    Watch &operator=(const Watch &) = delete;
};

// A scratch folder for the files a test writes: the default path and on the search path.
// Made once per program and removed at its exit.
const std::string &scratch_dir();

// Console lines while alive.
struct Console {
    std::vector<std::string> lines;
    Console();
    ~Console();
};

// The stand-in editor: registered as "tablewindow" in "nobox" only while the module has no
// editor of its own. It keeps a patcher part (title), a view part (setdata) and, once opened, a
// patcher-view part (rect), and on freeing hands its rectangle back to the box as the real
// window does.
bool fake_window_available();
struct FakeWindowLog {
    long created = 0;
    long opened = 0;
    long freed = 0;
    table *attachedbox = nullptr;
    tabledata *attachedstore = nullptr;
    std::vector<double> createrect;
    std::vector<tabledata *> setdata;  // stores the view was sent with "setdata"
};
FakeWindowLog &fake_log();
// The title the window's patcher holds, and its patcher-view rectangle (set by the test).
vn_symbol *fake_title(vn_object *window);
void fake_set_viewrect(vn_object *window, double l, double t, double w, double h);

}  // namespace tabletest
