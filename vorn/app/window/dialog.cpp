// dialog.cpp: the host's own file dialog in a window: a line over the window that asked,
// with a text field holding the suggested name. Return takes the name (a relative one lies
// in the default path), Escape or closing the window cancels. No prompt waits: it belongs to
// its window, and everything else goes on (other windows, clocks, deferred calls, standard
// input) until the answer is handed over from the loop. A module's dialog asked in the middle
// of a message has that message sent again with the answer (the files area does that).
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
    vn_object *asker = nullptr;  // the object it asks for (null: the user's own command)
    uint64_t asker_serial = 0;   // its serial then: another object at its address is not it
    DialogAnswer later;       // gets the name once taken
};
std::unique_ptr<FileDialog> g_dialog;  // the prompt up, while it shows

// Removes the last character of the field (a whole UTF-8 sequence).
void erase_last(std::string &t) {
    while (!t.empty() && ((unsigned char)t.back() & 0xC0) == 0x80) t.pop_back();
    if (!t.empty()) t.pop_back();
}

// The window a prompt for x shows in: the one x's box stands in, or the editor x owns, when it
// is on the screen; else the window the user works in.
Window *window_for(vn_object *x) {
    Window *w = x ? window_of_object(x) : nullptr;
    if (w && w->shown) return w;
    w = window_active();
    return w && w->shown ? w : nullptr;
}

}  // namespace

bool dialog_ask_in_window(bool save, const std::string &suggested, vn_object *asker, DialogAnswer answer) {
    Window *w = window_for(asker);
    if (!w || g_dialog || question_showing(*w)) return false;
    g_dialog = std::make_unique<FileDialog>();
    g_dialog->save = save;
    g_dialog->text = suggested;
    g_dialog->window = w;
    g_dialog->asker = asker;
    g_dialog->asker_serial = object_serial(asker);
    g_dialog->later = std::move(answer);
    window_raise(*w);
    w->dirty = true;
    return true;
}

void dialog_settle() {
    if (!g_dialog) return;
    FileDialog &d = *g_dialog;
    // A prompt whose window is gone or hidden, or whose object was freed, is cancelled.
    if (d.answer == 0 && (!d.window || !window_alive(*d.window) || !d.window->shown ||
                          (d.asker && object_serial(d.asker) != d.asker_serial)))
        d.answer = -1;
    if (d.answer == 0) return;
    std::unique_ptr<FileDialog> done = std::move(g_dialog);
    if (done->window) done->window->dirty = true;
    if (done->answer == 1 && !done->text.empty()) done->later(done->text);
}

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

void dialog_window_gone(const Window &w) {
    if (!dialog_showing(w)) return;
    g_dialog->answer = -1;
    g_dialog->window = nullptr;
}

}  // namespace vorn
