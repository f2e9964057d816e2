// support.h: what the table box's tests share: the module registered once, boxes typed from
// text, messages sent through inlets, outlets and console lines captured, and the editor window
// reached as its user and the host reach it.
#pragma once

#include "engine/commontable.h"
#include "table/table.h"
#include "table/tablewindow.h"
#include "support/guards.h"
#include "support/methods.h"
#include "support/symbols.h"
#include "tests/support/boxes.h"
#include "vorn/runtime/runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tabletest {

using testsupport::atoms;
using testsupport::Console;
using testsupport::text;
using testsupport::Watch;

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

// A scratch folder for the files a test writes: the default path and on the search path.
// Made once per program and removed at its exit.
const std::string &scratch_dir();

// [SECTION] the editor window, as its user and the host reach it
void dblclick(const Box &b);
tablewindow *editor(const Box &b);  // the box's window; null when it has none
std::vector<double> window_rect(const tablewindow *w);  // left, top, width, height on screen
std::string window_title(const tablewindow *w);
void resize_window(tablewindow *w, double left, double top, double width, double height);
void close_window(tablewindow *w);  // the close control
long command_enabled(tablewindow *w, const char *command);  // as its menu shows it
long command_checked(tablewindow *w, const char *command);
bool run_command(tablewindow *w, const char *command);      // from the menu: false when not offered
// The state the window's menu last showed for the command, without asking; -2 when it never
// asked. Clear the record with forget_menu_states.
long menu_state(tablewindow *w, const char *command);
void forget_menu_states(tablewindow *w);
void key(tablewindow *w, char c);  // to the window's view
tabledata *view_store(const tablewindow *w);

}  // namespace tabletest
