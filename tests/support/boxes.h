// boxes.h: what the box tests of every area share: atoms from text and back, a capture of
// what reaches an inlet, and the console lines written while a scope lives.
#pragma once

#include "host/vn.h"

#include <string>
#include <vector>

namespace testsupport {

// Message-file text as atoms ("1 2.5 foo"), and atoms as the script language prints them.
std::vector<vn_atom> atoms(const std::string &text);
std::string text(const std::vector<vn_atom> &a);

// Connected to an outlet, records what reaches it, one text per message ("bang", "7").
struct Watch {
    vn_object *cap;
    Watch(vn_object *x, long outlet);
    ~Watch();
    std::vector<std::string> take();  // what arrived since the last call
    Watch(const Watch &) = delete;
    Watch &operator=(const Watch &) = delete;
};

// The console lines ("error NAME: TEXT") while alive.
struct Console {
    std::vector<std::string> lines;
    Console();
    ~Console();
    Console(const Console &) = delete;
    Console &operator=(const Console &) = delete;
};

}  // namespace testsupport
