// support.h: what the host tests share: a console capture and small probe classes.
#pragma once

#include "vorn/runtime/runtime.h"

#include <string>
#include <vector>

// Collects console lines as the program would print them, for as long as it lives.
struct ConsoleCapture {
    std::vector<std::string> lines;
    ConsoleCapture();
    ~ConsoleCapture();
    bool has(const std::string &line) const;
    std::string all() const;  // joined with '\n', for failure messages
};

// A probe object: every handler records "sel args" into a log shared by all probes.
struct probe {
    vn_object ob;
    vn_outlet *out;  // outlet 0
    long id;
};
extern std::vector<std::string> g_log;

// A class "NAME" (in namespace "nobox") whose methods each take one argument form:
//   none "bang"; long "int", "l1"; two and four longs "l2", "l4"; float "float", "f";
//   sym "s"; defsym "ds"; gimme "g"; cant "c" (never reached by a message).
vn_class *probe_class_full();
// A class with only "float" and "in1" (a proxy inlet 1 made by the creator).
vn_class *probe_class_floatonly();
// A class with only "int".
vn_class *probe_class_intonly();
probe *probe_new(vn_class *c);

vn_atom A(vn_int v);
inline vn_atom A(int v) { return A((vn_int)v); }
vn_atom A(double v);
vn_atom A(const char *s);
