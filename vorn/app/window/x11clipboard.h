// x11clipboard.h: the CLIPBOARD selection of an X display, served and read by the host itself
// on a connection and a thread of its own, with the incremental transfer X programs use for
// texts larger than one request, so that copies and pastes of any size arrive whole.
// Internal to vorn/app/window.
#pragma once

#include <string>

namespace vorn {

// Opens the connection to the display that DISPLAY names and starts serving; false when there
// is no X display to serve (the caller then keeps another clipboard). [main]
bool x11clipboard_start();
// Stops serving and closes the connection; what was copied stays only as long as the run.
// [main]
void x11clipboard_stop();

// Takes the selection with a copy of text; false, with the reason in why, when the display
// would not give it: the selection then holds nothing of ours, nothing stale. [main]
bool x11clipboard_set(const std::string &text, std::string &why);
// The selection's text in out (empty when no program holds the selection, or it holds no
// text); false, with the reason in why and out empty, when a transfer failed. Waits for the
// transfer, which another program serves. [main]
bool x11clipboard_get(std::string &out, std::string &why);

}  // namespace vorn
