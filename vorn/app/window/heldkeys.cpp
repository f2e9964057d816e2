// heldkeys.cpp: keys still held when a window gains the focus do nothing there until they are
// released. SDL sends a key down for a key it finds held as the focus arrives (the modifiers),
// and the keyboard goes on repeating a key held through the change of focus (a Delete held
// over the click into another window), which SDL cannot tell from a new press: on X the keys
// held are asked of the server at the focus change, and each key press the server sends is
// matched against them before SDL turns it into its key down and text.
#include "vorn/app/window/window.h"

#include <bitset>

#ifdef VORN_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#endif

namespace vorn {
namespace {

std::bitset<SDL_NUM_SCANCODES> g_held;  // keys held since the focus came, by SDL's scancode
bool g_drop_text = false;               // the text of the key down just dropped follows it

#ifdef VORN_X11
std::bitset<256> g_x_held;   // the same by the server's key code, as it found them
bool g_next_held = false;    // the key press just seen is of a key held since the focus came
#endif

}  // namespace

void heldkeys_start() {
#ifdef VORN_X11
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#endif
}

void heldkeys_focus() {
    int n = 0;
    const Uint8 *state = SDL_GetKeyboardState(&n);
    g_held.reset();
    for (int i = 0; i < n && i < SDL_NUM_SCANCODES; ++i)
        if (state[i]) g_held.set((size_t)i);
    g_drop_text = false;
}

void heldkeys_system_event(const SDL_SysWMmsg *m) {
#ifdef VORN_X11
    if (!m || m->subsystem != SDL_SYSWM_X11) return;
    const XEvent &x = m->msg.x11.event;
    // Whatever SDL makes of one event of the server comes before the next one reaches us.
    g_next_held = false;
    switch (x.type) {
        case FocusIn: {
            char keys[32] = {};
            XQueryKeymap(x.xfocus.display, keys);
            for (size_t k = 0; k < g_x_held.size(); ++k) g_x_held[k] = (keys[k / 8] >> (k % 8)) & 1;
            break;
        }
        case KeyPress: g_next_held = g_x_held[x.xkey.keycode & 0xFF]; break;
        case KeyRelease: g_x_held.reset(x.xkey.keycode & 0xFF); break;
        default: break;
    }
#else
    (void)m;
#endif
}

bool heldkeys_drop(const SDL_Event &e) {
    switch (e.type) {
        case SDL_KEYDOWN: {
            size_t sc = (size_t)e.key.keysym.scancode;
            if (sc >= g_held.size()) return false;
#ifdef VORN_X11
            if (g_next_held) g_held.set(sc), g_next_held = false;
#endif
            g_drop_text = g_held[sc];
            return g_drop_text;
        }
        case SDL_KEYUP: {
            size_t sc = (size_t)e.key.keysym.scancode;
            g_drop_text = false;
            if (sc >= g_held.size() || !g_held[sc]) return false;
            g_held.reset(sc);
            return true;
        }
        case SDL_TEXTINPUT: return g_drop_text;
        default: return false;
    }
}

}  // namespace vorn
