// modules.h: finding and loading modules (*.vmod shared objects exporting ext_main).
#pragma once

#include <string>
#include <vector>

namespace vorn {

// The folder the running vorn program lies in; empty when it cannot be told.
std::string program_folder();

// The modules to load, in order: every *.vmod in the folder of the vorn program, then in
// each folder of VORN_MODULE_PATH (colon-separated), then each file named on the command line.
std::vector<std::string> modules_find(const std::vector<std::string> &named);
// Loads each module once (a file named twice loads once) and calls its ext_main. A module
// that fails is reported on standard error with the reason; the others still load.
// Answers the number of failures.
int modules_load(const std::vector<std::string> &files);

}  // namespace vorn
