// script.h: the script language of the vorn program, one command a line.
#pragma once

#include <cstdio>
#include <string>

namespace vorn {

struct Script {
    std::string folder;   // relative file names lie here (the default path)
    long errors = 0;      // script mistakes so far

    // Runs one line (numbered from 1), then the deferred calls it left.
    void run_line(const std::string &line, long lineno);
    // Runs every line of the stream; with a prompt, "vorn> " goes before each line.
    void run_stream(std::FILE *in, bool prompt);
};

}  // namespace vorn
