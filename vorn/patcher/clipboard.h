// clipboard.h: the host's clipboard text. Headless runs keep it here; the clipboard class
// that editors make for each use reads and writes it through these calls.
#pragma once

#include <string>

namespace vorn {

const std::string &clipboard_text();
void clipboard_set_text(std::string text);

// Where the text lives: the host's own string (headless), or the system clipboard that a
// windowed run puts in its place, so other programs see what is copied and paste into us.
// Each call answers false, with the reason in why, when the transfer failed; the host's own
// string is then left empty, so that nothing stale is pasted or shown.
struct ClipboardStore {
    bool (*get)(std::string &out, std::string &why);  // out empty: there is no text
    bool (*set)(const std::string &text, std::string &why);
};
void clipboard_use(const ClipboardStore *store);  // null: the host's own string again
// Registers the clipboard class in "nobox" (views_setup calls it).
void clipboard_setup();

}  // namespace vorn
