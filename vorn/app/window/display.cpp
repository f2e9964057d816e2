// display.cpp: the display the windows open on, with the X11 error handler, and the system
// clipboard it holds.
#include "vorn/app/window/window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef VORN_X11
#include <X11/Xlib.h>
#endif

namespace vorn {
namespace {

bool system_clipboard_get(std::string &out) {
    char *t = SDL_GetClipboardText();
    if (!t) return false;
    out = t;
    SDL_free(t);
    return !out.empty();
}

void system_clipboard_set(const std::string &text) { SDL_SetClipboardText(text.c_str()); }

#ifdef VORN_X11
// Xlib's own handler ends the process at the first error. The errors a window of ours can meet
// come from other clients' windows going away under a request (a program that asked for the
// clipboard and quit before the answer): those are dropped; any other is said and the run
// goes on.
int x_error(Display *d, XErrorEvent *e) {
    if (e->error_code == BadWindow) return 0;
    char text[256] = "";
    XGetErrorText(d, e->error_code, text, sizeof text);
    std::fprintf(stderr, "vorn: X error: %s (request %d)\n", text, (int)e->request_code);
    return 0;
}
#endif

bool opened() {
#ifdef VORN_X11
    if (const char *d = SDL_GetCurrentVideoDriver(); d && std::strcmp(d, "x11") == 0) XSetErrorHandler(x_error);
#endif
    return true;
}

}  // namespace

const ClipboardStore kSystemClipboard{system_clipboard_get, system_clipboard_set};

bool display_open() {
    if (std::getenv("SDL_VIDEODRIVER")) {
        if (SDL_Init(SDL_INIT_VIDEO) == 0) return opened();
        std::fprintf(stderr, "vorn: --window: no display to open windows on (%s)\n", SDL_GetError());
        return false;
    }
    std::string why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    for (const char *driver : {"x11", "wayland"}) {
        const char *display = std::getenv(std::strcmp(driver, "x11") == 0 ? "DISPLAY" : "WAYLAND_DISPLAY");
        if (!display || !*display) continue;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        if (SDL_Init(SDL_INIT_VIDEO) == 0) return opened();
        why = std::string("cannot open ") + display + ": " + SDL_GetError();
    }
    std::fprintf(stderr, "vorn: --window: no display to open windows on (%s)\n", why.c_str());
    return false;
}

}  // namespace vorn
