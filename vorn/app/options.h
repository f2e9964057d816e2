// options.h: the vorn program's command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn {

struct Options {
    std::vector<std::string> paths;    // --path, made absolute
    std::vector<std::string> modules;  // --module, as given
    std::string script;                // empty or "-": standard input
    bool window = false;               // --window: patchers shown in windows
    bool seeded = false;
    uint32_t seed = 0;
    bool echo = false;                 // --echo: each command printed before it runs
    uint64_t memory_limit = 0;         // --memory-limit in bytes; 0: the machine's memory
    uint64_t undo_limit = 0;           // --undo-limit in bytes; 0: a quarter of the memory limit
};

// Reads the command line into *out. Answers -1 to go on, else the exit status to end with
// (0 after --help or --version, 2 after a usage error already reported on standard error).
int options_parse(int argc, char **argv, Options *out);

// The current folder, "." when it cannot be read.
std::string current_folder();
// The folder a file lies in, as an absolute path.
std::string folder_of(const std::string &file);

}  // namespace vorn
