// frontend.h: the windowed front end of the vorn program (vorn --window). Built only where
// SDL2 is found (VORN_WINDOWS); without it the program says so and everything else works.
#pragma once

#include "vorn/app/script.h"

#include <cstdio>
#include <string>

namespace vorn {

// Runs `script` (a script stream, or null) or opens `patcher_file` (a .vpat, or empty), then
// shows every patcher that has a view as a window and runs the front-end loop until the last
// window closes or a command quits; commands on standard input run between frames. The host
// is set up and the current patcher made before the call. Answers the exit status: 2 when
// there is no display (said in one line), 1 after script mistakes, else 0.
int windows_run(Script &run, std::FILE *script, const std::string &patcher_file);

}  // namespace vorn
