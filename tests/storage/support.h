// support.h: what the store's tests share: the module set up once, a folder of scratch files on
// the search path, the console captured, and a client that counts notifications.
#pragma once

#include "storage/tabledata.h"
#include "support/guards.h"
#include "support/methods.h"
#include "support/symbols.h"
#include "vorn/runtime/runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Registers the module's symbols and the store class; once per process.
void storage_setup();

// The scratch folder: the default path and on the search path. Created once per process and
// removed at exit.
const std::string &scratch_dir();
std::string scratch_file(const std::string &name);  // full path of a file there
void write_text_file(const std::string &name, const std::string &text);
bool file_exists(const std::string &name);
std::string read_text_file(const std::string &name);

// A limit on the size of files this process writes while alive (so that a write fails part
// way); the old limit comes back after. `set` tells whether the limit took.
struct FileSizeLimit {
    explicit FileSizeLimit(unsigned long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool set = false;
    unsigned long was_cur = 0, was_max = 0;
};

// Collects console lines while alive, then restores the default sink.
struct ConsoleCapture {
    std::vector<vorn::ConsoleLine> lines;
    ConsoleCapture();
    ~ConsoleCapture();
    std::string all() const;  // the formatted lines, one per line
    ConsoleCapture(const ConsoleCapture &) = delete;
    ConsoleCapture &operator=(const ConsoleCapture &) = delete;
};

// An object attached to a store as an engine would be; counts the data-changed notifications
// it receives from that store.
struct Listener {
    vn_object ob;
    long modified;
    vn_object *lastsender;
};
Listener *listener_new();  // the caller frees it with object_free

// A store with the given values (size = their count), created privately.
tabledata *store_with(const std::vector<int32_t> &values);
std::vector<int32_t> store_values(const tabledata *x);
