// dialog.cpp: the host's own file dialog in a window: a line over the window that asked,
// with a text field holding the suggested name. Return takes the name (a relative one lies
// in the default path), Escape or closing the window cancels. The window's own Save As asks
// without waiting: the prompt belongs to its window, and everything else goes on (other
// windows, clocks, standard input) until the answer is handed over from the loop. A module
// that asks in the middle of a message waits in a modal loop, as it would for any system
// dialog: its call is still on the stack.
#include "vorn/app/window/window.h"

#include "vorn/app/filenames.h"
#include "vorn/graphics/graphics.h"

#include <algorithm>
#include <memory>

namespace vorn {
namespace {

struct FileDialog {
    bool save = true;
    std::string text;
    bool fresh = true;        // the suggestion is still selected: typing replaces it
    int answer = 0;           // 0 waiting, 1 taken, -1 cancelled
    Window *window = nullptr; // where it shows
    DialogAnswer later;       // set when it asks without waiting: gets the name once taken
};
FileDialog *g_dialog = nullptr;
std::unique_ptr<FileDialog> g_later;  // the dialog that asks without waiting, while it shows

bool answered() { return !g_dialog || g_dialog->answer != 0; }

// Removes the last character of the field (a whole UTF-8 sequence).
void erase_last(std::string &t) {
    while (!t.empty() && ((unsigned char)t.back() & 0xC0) == 0x80) t.pop_back();
    if (!t.empty()) t.pop_back();
}

}  // namespace

bool dialog_ask(bool save, std::string &file) {
    Window *w = window_active();
    if (!w || g_dialog) return false;  // nowhere to ask, or a dialog is up already
    FileDialog d;
    d.save = save;
    d.text = file;
    d.window = w;
    g_dialog = &d;
    w->dirty = true;
    modal_loop(answered);
    g_dialog = nullptr;
    if (window_active()) window_active()->dirty = true;
    if (d.answer != 1 || d.text.empty()) return false;
    file = d.text;
    return true;
}

bool dialog_ask_in_window(bool save, const std::string &suggested, DialogAnswer answer) {
    Window *w = window_active();
    if (!w || g_dialog) return false;
    g_later = std::make_unique<FileDialog>();
    g_later->save = save;
    g_later->text = suggested;
    g_later->window = w;
    g_later->later = std::move(answer);
    g_dialog = g_later.get();
    w->dirty = true;
    return true;
}

void dialog_settle() {
    if (!g_later || g_later->answer == 0) return;
    std::unique_ptr<FileDialog> d = std::move(g_later);
    g_dialog = nullptr;
    if (Window *w = window_active()) w->dirty = true;
    if (d->answer == 1 && !d->text.empty()) d->later(d->text);
}

bool dialog_asks_later(const Window &w) { return g_later && g_later->window == &w; }

bool dialog_showing(const Window &w) { return g_dialog && g_dialog->window == &w; }

void dialog_draw(Window &w, cairo_t *cr) {
    const FileDialog &d = *g_dialog;
    int top = w.bar, width = w.width;
    fill_rect(cr, kLookFrame, 0, top, width, kDialogHeight + 1);
    fill_rect(cr, kLookPanel, 0, top, width, kDialogHeight);
    double x = 6 + draw_text(cr, d.save ? "Save as:" : "Open:", kLookTextSize, 6, top, kDialogHeight, kLookText) + 6;
    double fw = std::max(20.0, width - x - 6);
    fill_rect(cr, kLookFrame, x, top + 4, fw, kDialogHeight - 8);
    fill_rect(cr, kLookWhite, x + 1, top + 5, fw - 2, kDialogHeight - 10);
    cairo_save(cr);
    cairo_rectangle(cr, x + 1, top + 5, fw - 2, kDialogHeight - 10);
    cairo_clip(cr);
    if (d.fresh && !d.text.empty()) {
        fill_rect(cr, kLookLit, x + 3, top + 7, text_width(d.text, kLookTextSize) + 2, kDialogHeight - 14);
    }
    double end = draw_text(cr, d.text, kLookTextSize, x + 4, top, kDialogHeight, d.fresh ? kLookWhite : kLookText);
    if (!d.fresh) fill_rect(cr, kLookText, x + 4 + end + 1, top + 8, 1, kDialogHeight - 16);  // the caret
    cairo_restore(cr);
}

void dialog_event(const SDL_Event &e) {
    if (!g_dialog) return;
    FileDialog &d = *g_dialog;
    if (e.type == SDL_TEXTINPUT) {
        if (d.fresh) d.text.clear();
        d.fresh = false;
        d.text += e.text.text;
        return;
    }
    if (e.type != SDL_KEYDOWN) return;
    switch (e.key.keysym.sym) {
        case SDLK_RETURN: case SDLK_KP_ENTER: d.answer = 1; break;
        case SDLK_ESCAPE: d.answer = -1; break;
        case SDLK_BACKSPACE:
            if (d.fresh) d.text.clear();
            else erase_last(d.text);
            d.fresh = false;
            break;
        case SDLK_LEFT: case SDLK_RIGHT: case SDLK_END: case SDLK_HOME: d.fresh = false; break;
        case SDLK_TAB:  // the file or folder name completed, as far as the folder's names agree
            d.text = complete_file_name(d.text);
            d.fresh = false;
            break;
        default: break;
    }
}

void dialog_cancel() {
    if (g_dialog) g_dialog->answer = -1;
}

}  // namespace vorn
