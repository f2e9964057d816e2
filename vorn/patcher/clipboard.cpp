// clipboard.cpp: the clipboard text.
#include "vorn/patcher/clipboard.h"

#include <utility>

namespace vorn {
namespace {
std::string g_clipboard;
}

const std::string &clipboard_text() { return g_clipboard; }
void clipboard_set_text(std::string text) { g_clipboard = std::move(text); }

}  // namespace vorn
