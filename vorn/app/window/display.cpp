// display.cpp: the display the windows open on, with the X11 error handler, and the system
// clipboard it holds.
#include "vorn/app/modules.h"
#include "vorn/app/window/window.h"
#include "vorn/app/window/x11clipboard.h"
#include "vorn/runtime/hostguards.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef VORN_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#endif

namespace vorn {
namespace {

// On X the host serves and reads the selection itself, so that texts of any size travel whole;
// elsewhere SDL's clipboard. A failed transfer is also said in the window that asked.
bool g_own_selection = false;

bool clipboard_failed(const char *what, const std::string &why) {
    if (Window *w = window_active()) {
        w->notice = std::string(what) + ": " + why;
        w->dirty = true;
    }
    return false;
}

bool system_clipboard_get(std::string &out, std::string &why) {
    if (g_own_selection)
        return x11clipboard_get(out, why) || clipboard_failed("Paste failed: the clipboard's text could not be read", why);
    SdlText t{SDL_GetClipboardText()};
    out = t ? t.get() : "";
    return true;
}

bool system_clipboard_set(const std::string &text, std::string &why) {
    if (g_own_selection)
        return x11clipboard_set(text, why) || clipboard_failed("Copy failed: the clipboard could not take the text", why);
    if (SDL_SetClipboardText(text.c_str()) == 0) return true;
    why = SDL_GetError();
    return clipboard_failed("Copy failed: the clipboard could not take the text", why);
}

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
    if (const char *d = SDL_GetCurrentVideoDriver(); d && std::strcmp(d, "x11") == 0) {
        XSetErrorHandler(x_error);
        g_own_selection = x11clipboard_start();
    }
#endif
    return true;
}

}  // namespace

const ClipboardStore kSystemClipboard{system_clipboard_get, system_clipboard_set};

bool display_open() {
#ifdef VORN_X11
    XInitThreads();  // the clipboard's connection lives on a thread of its own
#endif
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

void display_close() {
    x11clipboard_stop();
    g_own_selection = false;
    SDL_Quit();
}

bool window_screen_position(SDL_Window *win, int *x, int *y) {
#ifdef VORN_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(win, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display *d = info.info.x11.display;
    ::Window child;
    return XTranslateCoordinates(d, info.info.x11.window, DefaultRootWindow(d), 0, 0, x, y, &child) != 0;
#else
    (void)win, (void)x, (void)y;
    return false;
#endif
}

void window_set_icon(SDL_Window *win) {
    // The icon make install puts beside the desktop entry, else the one the build drew.
    const std::string bin = program_folder();
    SurfaceGuard png;
    for (const char *rel : {"/../share/icons/hicolor/48x48/apps/vorn.png", "/icons/vorn-48.png"}) {
        png.reset(cairo_image_surface_create_from_png((bin + rel).c_str()));
        if (cairo_surface_status(png.get()) == CAIRO_STATUS_SUCCESS) break;
        png.reset();
    }
    if (!png || bin.empty()) return;  // a window without an icon: nothing else is missing
    cairo_surface_flush(png.get());
    SDL_Surface *icon = SDL_CreateRGBSurfaceWithFormatFrom(
        cairo_image_surface_get_data(png.get()), cairo_image_surface_get_width(png.get()),
        cairo_image_surface_get_height(png.get()), 32, cairo_image_surface_get_stride(png.get()),
        SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    SDL_SetWindowIcon(win, icon);  // copied into the window's _NET_WM_ICON
    SDL_FreeSurface(icon);
}

void window_set_title(SDL_Window *win, const std::string &title) {
    SDL_SetWindowTitle(win, title.c_str());
#ifdef VORN_X11
    // SDL hands _NET_WM_NAME through the locale's character set, and the C locale's drops
    // what is not ASCII (the mark of changes not saved): the name goes as the UTF-8 it is.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(win, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display *d = info.info.x11.display;
    Atom name = XInternAtom(d, "_NET_WM_NAME", False), utf8 = XInternAtom(d, "UTF8_STRING", False);
    XChangeProperty(d, info.info.x11.window, name, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(title.data()), (int)title.size());
    XFlush(d);
#endif
}

}  // namespace vorn
