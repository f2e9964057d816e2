// entry.cpp: the keys of the view beyond the tools: a number typed into the view, which sets
// the selected values (or the one under the pointer) when Return ends it, and the arrow keys,
// which nudge the selected values and move or widen the selection.
#include "view/operations.h"

#include "support/numbers.h"
#include "support/symbols.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr long kEnter = 3;
// The arrows' steps, and with Shift.
constexpr int64_t kNudge = 1, kNudgeShifted = 10;

void open_entry(grafel *x, int32_t index) {
    x->entryopen = 1;
    x->entryindex = index;
    x->entry[0] = '\0';
}

void close_entry(grafel *x) {
    x->entryopen = 0;
    x->entryindex = -1;
    x->entry[0] = '\0';
    jbox_redraw(&x->j_box);
}

void append(grafel *x, char c) {
    size_t n = std::strlen(x->entry);
    if (n >= GRAFEL_ENTRY_CHARS) return;
    x->entry[n] = c;
    x->entry[n + 1] = '\0';
}

// Whether c may follow the text typed so far in a number as import reads one: a sign first,
// digits with at most one point among them, then perhaps an exponent (e, a sign, digits).
bool may_follow(const char *t, long c) {
    const size_t n = std::strlen(t);
    const char last = n ? t[n - 1] : '\0';
    const bool exponent = std::strpbrk(t, "eE") != nullptr;
    if (c == '-' || c == '+') return n == 0 || last == 'e' || last == 'E';
    if (c == '.') return !exponent && !std::strchr(t, '.');
    if (c == 'e' || c == 'E') return !exponent && std::strpbrk(t, "0123456789") != nullptr;
    return is_digit(c);
}

// Return sets the number typed, taken toward zero as import takes it; text that is no number
// yet (a sign alone, an exponent without digits) sets nothing.
void commit(grafel *x) {
    number32 v;
    bool any = read_decimal(x->entry, x->entry + std::strlen(x->entry), &v);
    int32_t index = x->entryindex;
    close_entry(x);
    if (!any) return;
    int64_t start = 0, end = 0;
    if (index >= 0 && !grafel_hasselection(x)) {
        start = index;
        end = int64_t{index} + 1;
    } else {
        grafel_op_span(x, &start, &end);
    }
    grafel_operate(x, grafel_op::fill, start, end, grafel_op_args_of(x, grafel_snapvalue(x, v.value, false), 0.0),
                   "setvalues");
}

// The selection one index along (or one wider, with Shift), within the table.
void move_selection(grafel *x, int dir, bool widen) {
    if (!grafel_hasselection(x)) return;
    int32_t n = x->t.store->size;
    if (dir < 0 && x->selstart > 0) {
        x->selstart--;
        if (!widen) x->selend--;
    } else if (dir > 0 && x->selend < n) {
        x->selend++;
        if (!widen) x->selstart++;
    } else {
        return;
    }
    tabledata_notify_unchanged(x->t.store);
    jbox_redraw(&x->j_box);
    object_notify(self(x), g_words.selectionupdated, nullptr);
}

}  // namespace

bool grafel_entrywants(const grafel *x, long keycode, long textcharacter) {
    if (x->entryopen) return true;
    if (textcharacter == 0)
        return keycode == VN_KEY_UP || keycode == VN_KEY_DOWN || keycode == VN_KEY_LEFT || keycode == VN_KEY_RIGHT;
    return is_digit(textcharacter) && !x->readonly && (grafel_hasselection(x) || (x->hover && x->hoverindex >= 0));
}

bool grafel_entrykey(grafel *x, long keycode, long modifiers, long textcharacter) {
    bool shift = modifiers & VN_MOD_SHIFT;
    if (x->entryopen) {
        if (may_follow(x->entry, textcharacter)) {
            append(x, static_cast<char>(textcharacter));
        } else if (textcharacter == VN_KEY_BACKSPACE || textcharacter == VN_KEY_DELETE) {
            size_t n = std::strlen(x->entry);
            if (n) x->entry[n - 1] = '\0';
        } else if (textcharacter == VN_KEY_RETURN || textcharacter == kEnter) {
            commit(x);
            return true;
        } else if (textcharacter == VN_KEY_ESCAPE) {
            close_entry(x);
            return true;
        }
        // Anything else is swallowed while a number is being typed: it ends nothing.
        jbox_redraw(&x->j_box);
        return true;
    }
    if (textcharacter == 0) {
        switch (keycode) {
        case VN_KEY_UP: grafel_nudge(x, VN_KEY_UP, shift ? kNudgeShifted : kNudge); return true;
        case VN_KEY_DOWN: grafel_nudge(x, VN_KEY_DOWN, shift ? -kNudgeShifted : -kNudge); return true;
        case VN_KEY_LEFT: move_selection(x, -1, shift); return true;
        case VN_KEY_RIGHT: move_selection(x, 1, shift); return true;
        default: return false;
        }
    }
    if (x->readonly) return false;
    bool minus = textcharacter == '-';
    if (!is_digit(textcharacter) && !minus) return false;
    // A minus starts a number only where there is a selection; elsewhere it zooms out.
    if (grafel_hasselection(x)) {
        open_entry(x, -1);
    } else if (!minus && x->hover && x->hoverindex >= 0) {
        open_entry(x, x->hoverindex);
    } else {
        return false;
    }
    append(x, static_cast<char>(textcharacter));
    jbox_redraw(&x->j_box);
    return true;
}

void grafel_entrycancel(grafel *x) {
    if (x->entryopen) close_entry(x);
}
