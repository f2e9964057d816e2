// script.h: the script language of the vorn program, one command a line.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace vorn {

struct Script {
    std::string folder;         // relative file names lie here (the default path)
    std::string name = "stdin"; // how errors name the script: as given, or stdin
    bool echo = false;          // print each command, after "> ", before it runs
    bool quit = false;          // set by quit: no further line runs
    long errors = 0;            // script mistakes so far
    // Windowed runs: `advance MS` waits MS of real time, handling events meanwhile.
    void (*wait)(double ms) = nullptr;

    // Runs one line (numbered from 1), then the deferred calls it left.
    void run_line(const std::string &line, long lineno);
    // Runs every line of the stream, until its end or quit.
    void run_stream(std::FILE *in);
    // Reads lines at the "vorn> " prompt, with line editing and a history, until the end of
    // input or quit.
    void run_prompt();
};

// Lists the script commands, one line each.
void commands_help(std::FILE *out);
// The script commands' names, in the order the help lists them.
std::vector<std::string> command_names();

}  // namespace vorn
