// patcherwindow.cpp: what a patcher window does as a desktop document: New, Open, Save and
// Save As of its File menu, and closing and quitting that ask before changes are lost (Save,
// Don't Save, Cancel). Nothing here waits: dialogs and questions answer from the loop, when
// the patcher they ask about may be gone, so every answer looks for it again.
#include "vorn/app/window/window.h"

#include "vorn/patcher/patcherfile.h"

#include <filesystem>
#include <memory>

namespace vorn {
namespace {

namespace fs = std::filesystem;

constexpr const char *kExtension = ".vpat";

bool patcher_alive(const Patcher *p) {
    for (Patcher *q : patchers_open())
        if (q == p) return true;
    return false;
}

// Asks for a file without waiting where a window can, else the waiting way (an answer queued
// on standard input); `then` gets the absolute name.
void ask_file(bool save, const std::string &suggested, const DialogAnswer &then) {
    if (dialog_ask_later(save, suggested, then)) return;
    std::string file;
    if (dialog_ask_now(save, suggested, file)) then(file);
}

// Saves the patcher to its file, or to one the user names when it has none; `then` runs once
// it is saved (not when the save fails or is cancelled).
void save_then(Patcher *p, bool ask, std::function<void()> then) {
    if (!ask && !p->file.empty()) {
        if (patcher_save(p, p->file, p->file) && then) then();
        return;
    }
    std::string suggested = patcher_display_name(p);
    if (p->file.empty()) suggested += kExtension;
    ask_file(true, suggested, [p, then](const std::string &chosen) {
        if (!patcher_alive(p)) return;
        std::string file = chosen;
        if (fs::path(file).extension().empty()) file += kExtension;  // as a save dialog does
        if (patcher_save(p, file, file) && then) then();
    });
}

std::string question_for(const Patcher *p) {
    return "Save changes to \"" + patcher_display_name(p) + "\" before closing?";
}

const std::vector<std::string> kChoices = {"Save", "Don't Save", "Cancel"};
enum { kSave, kDontSave, kCancel };

// Asks about each changed patcher in turn, from the i-th on, then ends the run; Cancel stops.
void ask_before_quitting(std::shared_ptr<std::vector<Patcher *>> changed, size_t i) {
    while (i < changed->size() && !patcher_alive((*changed)[i])) ++i;
    if (i == changed->size()) return windows_quit();
    Patcher *p = (*changed)[i];
    Window *w = window_of_patcher(p);
    if (!w) w = window_active();
    if (!w || !question_ask(*w, question_for(p), kChoices, [changed, i, p](int answer) {
            if (answer == kCancel) return;
            if (answer == kDontSave || !patcher_alive(p)) return ask_before_quitting(changed, i + 1);
            save_then(p, false, [changed, i] { ask_before_quitting(changed, i + 1); });
        }))
        return;  // a question is up already: it is answered first
}

bool last_window(const Window &w) {
    for (Patcher *p : patchers_open())
        if (Window *o = window_of_patcher(p); o && o != &w) return false;
    return true;
}

}  // namespace

std::string patcher_display_name(const Patcher *p) {
    return p->file.empty() ? "Untitled" : fs::path(p->file).filename().string();
}

void patcher_window_new() {
    if (Patcher *p = patcher_new()) patcher_set_current(p);  // the loop gives it its window
}

void patcher_window_open() {
    ask_file(false, "", [](const std::string &file) {
        if (Patcher *p = patcher_open(file, file)) patcher_set_current(p);
    });
}

void patcher_window_save(Window &w, bool ask) { save_then(w.patcher, ask, nullptr); }

void window_close_asking(Window &w) {
    if (last_window(w)) return quit_asking();
    Patcher *p = w.patcher;
    if (!patcher_changed(p)) return window_close(w);
    question_ask(w, question_for(p), kChoices, [p](int answer) {
        auto close = [p] {
            if (Window *now = patcher_alive(p) ? window_of_patcher(p) : nullptr) window_close(*now);
        };
        if (answer == kDontSave) return close();
        if (answer == kSave && patcher_alive(p)) save_then(p, false, close);
    });
}

void quit_asking() {
    auto changed = std::make_shared<std::vector<Patcher *>>();
    for (Patcher *p : patchers_open())
        if (patcher_changed(p)) changed->push_back(p);
    ask_before_quitting(changed, 0);
}

}  // namespace vorn
