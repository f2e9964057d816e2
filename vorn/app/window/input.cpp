// input.cpp: the pointer and the keys of the windowed front end: the box under the pointer
// hears it enter, move and leave, the box that took the button down hears the drag and the up,
// the cursor follows the box under the pointer, and keys and typed text go to the box with the
// focus (or to the menu bar's shortcuts first).
#include "vorn/app/window/window.h"

#include "vorn/runtime/runtime.h"

namespace vorn {
namespace {

long modifiers_now() { return (SDL_GetModState() & KMOD_SHIFT) ? VN_MOD_SHIFT : 0; }

}  // namespace

Box *box_at(Window &w, int x, int y) {
    auto &boxes = w.patcher->boxes;
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
        vn_rect r = box_rect_for_view(it->get(), w.view);
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return it->get();
    }
    return nullptr;
}

namespace {

// A box kept by its object, if it is still a UI box of this window.
Box *ui_box_of(Window &w, vn_object *x) {
    Box *b = x ? box_of_object(x) : nullptr;
    return b && b->patcher == w.patcher && box_is_ui(b) ? b : nullptr;
}

void send_pointer(Window &w, Box *b, const char *event, int x, int y) {
    vn_rect r = box_rect_for_view(b, w.view);
    box_mouse(b, event, vn_point{x - r.x, y - r.y}, modifiers_now());
}

SDL_Cursor *system_cursor(long code) {
    static SDL_Cursor *cache[4] = {};
    int i;
    SDL_SystemCursor id;
    switch (code) {
        case VN_CURSOR_IBEAM: i = 1, id = SDL_SYSTEM_CURSOR_IBEAM; break;
        case VN_CURSOR_CROSSHAIR: i = 2, id = SDL_SYSTEM_CURSOR_CROSSHAIR; break;
        case VN_CURSOR_POINTINGHAND: i = 3, id = SDL_SYSTEM_CURSOR_HAND; break;
        default: i = 0, id = SDL_SYSTEM_CURSOR_ARROW; break;
    }
    if (!cache[i]) cache[i] = SDL_CreateSystemCursor(id);
    return cache[i];
}

// The cursor the box under the pointer (or holding it) set last; the arrow elsewhere.
void show_cursor(Window &w, bool over_bar) {
    Box *b = over_bar ? nullptr : ui_box_of(w, w.grab ? w.grab : w.hover);
    long code = b && b->cursor ? b->cursor : VN_CURSOR_ARROW;
    if (code == w.cursor) return;
    w.cursor = code;
    if (SDL_Cursor *c = system_cursor(code)) SDL_SetCursor(c);
}

// The pointer is over a new box (or none): the old one hears it leave, the new one enter.
void hover_to(Window &w, Box *b, int x, int y) {
    vn_object *now = b && box_is_ui(b) ? b->inner : nullptr;
    if (now == w.hover) return;
    if (Box *old = ui_box_of(w, w.hover)) box_mouse(old, "leave", vn_point{0, 0}, modifiers_now());
    w.hover = now;
    if (now && window_alive(w))
        if (Box *nb = ui_box_of(w, now)) send_pointer(w, nb, "enter", x, y);
}

}  // namespace

void input_button(Window &w, const SDL_MouseButtonEvent &e) {
    if (e.button != SDL_BUTTON_LEFT) return;
    window_activate(w);
    if (!w.notice.empty()) w.notice.clear(), w.dirty = true;
    int x = e.x + w.scroll_x, y = e.y - w.bar + w.scroll_y;
    if (e.type == SDL_MOUSEBUTTONDOWN) {
        if (w.bar && menubar_press(w, e.x, e.y)) {
            w.dirty = true;
            return;
        }
        if (e.y >= w.bar && scroll_press(w, e.x, e.y - w.bar)) return;
        Box *b = box_at(w, x, y);
        if (!b) return;
        if (e.clicks >= 2 && box_dblclick(b)) return;
        if (!box_is_ui(b)) return;
        hover_to(w, b, x, y);
        if (!window_alive(w) || !ui_box_of(w, b->inner)) return;
        w.grab = b->inner;
        send_pointer(w, b, "down", x, y);
    } else {
        if (scroll_release(w)) return;
        vn_object *grab = w.grab;
        w.grab = nullptr;
        if (Box *b = ui_box_of(w, grab)) send_pointer(w, b, "up", x, y);
        if (window_alive(w)) hover_to(w, box_at(w, x, y), x, y);
    }
    if (window_alive(w)) show_cursor(w, false);
}

void input_motion(Window &w, const SDL_MouseMotionEvent &e) {
    if (w.open_menu >= 0) {
        if (menubar_motion(w, e.x, e.y)) w.dirty = true;
        return;
    }
    if (scroll_drag(w, e.x, e.y - w.bar)) return;
    int x = e.x + w.scroll_x, y = e.y - w.bar + w.scroll_y;
    bool content = e.y >= w.bar && !scroll_over(w, e.x, e.y - w.bar);
    if (Box *b = ui_box_of(w, w.grab)) {
        send_pointer(w, b, "drag", x, y);
    } else {
        w.grab = nullptr;
        Box *under = content ? box_at(w, x, y) : nullptr;
        hover_to(w, under, x, y);
        if (Box *h = window_alive(w) ? ui_box_of(w, w.hover) : nullptr) send_pointer(w, h, "move", x, y);
    }
    if (window_alive(w)) show_cursor(w, !content);
}

void input_wheel(Window &w, const SDL_MouseWheelEvent &e) {
    double fx = e.preciseX, fy = e.preciseY;
    if (e.direction == SDL_MOUSEWHEEL_FLIPPED) fx = -fx, fy = -fy;
    // How far the content moves, as a hand drag would move it: the wheel turned toward the
    // user (down) brings up what lies below; Shift turns it toward what lies right.
    double dx = -fx * kWheelStep, dy = fy * kWheelStep;
    if ((SDL_GetModState() & KMOD_SHIFT) && dy != 0) {
        dx = dy;
        dy = 0;
    }
    int cx = e.mouseX, cy = e.mouseY - w.bar;
    if (cy < 0 || w.open_menu >= 0) return;
    if (!scroll_over(w, cx, cy))
        if (Box *b = box_at(w, cx + w.scroll_x, cy + w.scroll_y); b && object_getmethod(b->inner, gensym("scroll"))) {
            vn_atom a[2];
            atom_setfloat(a, dx);
            atom_setfloat(a + 1, dy);
            ActingScope acting(b->inner);
            object_method_typed(b->inner, gensym("scroll"), 2, a, nullptr);
            return;
        }
    scroll_by(w, -dx, -dy);
}

void input_leave(Window &w) {
    if (w.grab) return;  // the button is still down: the box keeps the pointer
    hover_to(w, nullptr, 0, 0);
    if (window_alive(w)) show_cursor(w, true);
}

namespace {

Box *focus_box(Window &w) {
    Box *b = w.patcher->focus ? box_of_object(w.patcher->focus) : nullptr;
    return b && b->patcher == w.patcher ? b : nullptr;
}

// Keys without text of their own, as the characters a script's key names give.
long key_character(SDL_Keycode k) {
    switch (k) {
        case SDLK_BACKSPACE: return VN_KEY_BACKSPACE;
        case SDLK_DELETE: return VN_KEY_DELETE;
        case SDLK_RETURN: case SDLK_KP_ENTER: return VN_KEY_RETURN;
        case SDLK_TAB: return '\t';
        case SDLK_ESCAPE: return VN_KEY_ESCAPE;
        default: return -1;
    }
}

// The arrows, which reach the box as their key codes with no text character.
long arrow_code(SDL_Keycode k) {
    switch (k) {
        case SDLK_UP: return VN_KEY_UP;
        case SDLK_DOWN: return VN_KEY_DOWN;
        case SDLK_LEFT: return VN_KEY_LEFT;
        case SDLK_RIGHT: return VN_KEY_RIGHT;
        default: return 0;
    }
}

}  // namespace

void input_key(Window &w, const SDL_KeyboardEvent &e) {
    window_activate(w);
    if (!w.notice.empty()) w.notice.clear(), w.dirty = true;
    if (menubar_shortcut(w, e.keysym.sym, e.keysym.mod)) {
        w.dirty = true;
        return;
    }
    if (e.keysym.sym == SDLK_ESCAPE && w.open_menu >= 0) {
        w.open_menu = -1, w.dirty = true;
        return;
    }
    if (long code = arrow_code(e.keysym.sym)) {
        if (Box *b = focus_box(w)) box_key(b, code, modifiers_now(), 0);
        return;
    }
    long ch = key_character(e.keysym.sym);
    if (ch < 0) return;
    if (Box *b = focus_box(w)) box_key(b, ch, modifiers_now(), ch);
}

// Text typed: each character to the box with the focus.
void input_text(Window &w, const char *text) {
    window_activate(w);
    // What Ctrl types is a shortcut's (Ctrl+0), not text for the box.
    if (SDL_GetModState() & KMOD_CTRL) return;
    auto u = [&](size_t i) { return (unsigned char)text[i]; };
    for (size_t i = 0; text[i] && window_alive(w);) {
        long ch = u(i);
        size_t n = ch < 0x80 ? 1 : ch < 0xE0 ? 2 : ch < 0xF0 ? 3 : 4;
        long mask = n == 1 ? 0x7F : n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07;
        ch &= mask;
        size_t k = 1;
        for (; k < n && (u(i + k) & 0xC0) == 0x80; ++k) ch = (ch << 6) | (u(i + k) & 0x3F);
        i += k;
        if (Box *b = focus_box(w)) box_key(b, ch, modifiers_now(), ch);
    }
}

}  // namespace vorn
