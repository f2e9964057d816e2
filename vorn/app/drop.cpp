// drop.cpp: files dropped on windows (see drop.h), and the `drop` command.
#include "vorn/app/drop.h"

#include "vorn/app/commands.h"
#include "vorn/patcher/patcherfile.h"
#include "vorn/patcher/views.h"

#include <strings.h>

namespace vorn {
namespace {

// Decides where a dropped file goes: drop_send, which the `drop` command calls, passes it to the
// installed sender if there is one, else straight to drop_file, which opens patcher files and
// offers any other to the box.
DropSender g_sender = nullptr;

bool is_patcher_file(const std::string &file) {
    return file.size() > 5 && strcasecmp(file.c_str() + file.size() - 5, ".vpat") == 0;
}

}  // namespace

void drop_file(Box *on, const std::string &file) {
    if (is_patcher_file(file)) {
        if (Patcher *p = patcher_open(file, file)) {
            patcher_set_current(p);
            post("%s: opened", file.c_str());
        }
        // Left even when the open failed, so a patcher file is never offered to the box.
        return;
    }
    if (on && box_drop(on, file)) return;
    console_error("%s: dropped where no view takes a file", file.c_str());
}

void drop_set_sender(DropSender send) { g_sender = send; }

void drop_send(Box *on, const std::string &file) {
    if (g_sender) g_sender(on, file);
    else drop_file(on, file);
}

void cmd_drop(Line &l) {
    if (l.args.size() != 2) return l.usage();
    if (Box *b = l.box(0)) drop_send(b, l.file(1));
}

}  // namespace vorn
