// support.h: what the view's tests share: the module registered once, views typed into a
// patcher as a user types them, messages, attributes, pointer and key events through the
// host's calls, outlets and console lines captured.
#pragma once

#include "engine/commontable.h"
#include "support/symbols.h"
#include "tests/support/boxes.h"
#include "view/geometry.h"
#include "view/grafel.h"
#include "vorn/patcher/patcher.h"
#include "vorn/patcher/views.h"
#include "vorn/runtime/runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace viewtest {

using testsupport::atoms;
using testsupport::Console;
using testsupport::text;
using testsupport::Watch;

// The patcher the tests type their boxes into, and its one view.
vorn::Patcher *patcher();
vn_object *patcherview();

// A box typed into the patcher ("grafel @name foo", "table foo"), freed with the guard.
struct Box {
    vorn::Box *b = nullptr;
    explicit Box(const std::string &text, const std::string &scriptname = "v");
    ~Box();
    void free();
    Box(const Box &) = delete;
    Box &operator=(const Box &) = delete;
    vn_object *obj() const;
    void send(const std::string &msg, long inlet = 0) const;  // as a message box would
    std::string attr(const char *name) const;                 // the attribute's atoms as text
    vn_err setattr(const char *name, const std::string &values) const;
};

// A view typed as "grafel ARGS".
struct View : Box {
    explicit View(const std::string &args = "", const std::string &scriptname = "v")
        : Box("grafel " + args, scriptname) {}
    grafel *x() const { return reinterpret_cast<grafel *>(obj()); }
    tabledata *store() const { return x()->t.store; }
    std::vector<int32_t> values() const;
    // Pointer events in the box's pixels, through the host's method types.
    void mouse(const char *event, double px, double py, long modifiers = 0) const;
    long key(long character) const;
    long keyfilter(long character) const;
    long redraws() const { return vorn::box_redraw_count(obj()); }
};

// Counts the data-changed notifications of a store while it lives.
class Changes {
  public:
    explicit Changes(tabledata *store);
    ~Changes();
    Changes(const Changes &) = delete;
    Changes &operator=(const Changes &) = delete;
    long take();  // the count since the last take

  private:
    vn_object *counter_;
    tabledata *store_;
};

}  // namespace viewtest
