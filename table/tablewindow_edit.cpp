// tablewindow_edit.cpp: the editor's edit commands: cut, copy, paste, clear and select all,
// on the selection of the window's view and the table that view shows, with the host's
// clipboard as plain text (table/cliptext.h).
//
// The table the view shows is the one to edit: the box moves its view along when it is renamed,
// while the store the window was attached with may be gone. Every command builds what it needs
// before it changes anything, so memory running out leaves table and clipboard as they were.
#include "table/tablewindow.h"

#include "support/guards.h"
#include "support/methods.h"
#include "support/symbols.h"
#include "table/cliptext.h"
#include "view/grafel.h"
#include "view/history.h"
#include "view/operations.h"

#include <algorithm>

namespace {

bool has_selection(const grafel *v) { return v && v->selstart >= 0 && v->selstart < v->selend; }

// A read-only view lets the editor copy, never change the table.
bool can_change(const grafel *v) { return has_selection(v) && !v->readonly; }

// The host's clipboard, made for one use and freed on every path out.
vn_object *new_clipboard() {
    return object_new_imp(module_symbols()->s_nobox, module_symbols()->s_clipboard, module_symbols()->s_nothing, 0, nullptr);
}

// The selection changed: the view repaints it, and every client of the table hears of it.
void selection_changed(grafel *v) {
    tabledata_notify_unchanged(v->t.store);
    jbox_redraw(&v->j_box);
}

// The selected values as clipboard text; null, with the console told, when memory runs out.
vn_handle selection_text(tablewindow *x, const grafel *v, const char *what, long *length) {
    tabledata *s = v->t.store;
    vn_handle text = cliptext_format(s->values, s->size, v->selstart, v->selend, length);
    if (!text) object_error(&x->w_ob, "%s: out of memory for the text of the selection", what);
    return text;
}

// Puts text on the clipboard; false, with the console told, when it could not take it (it
// keeps what it had then).
bool put_text(tablewindow *x, vn_object *cb, const char *text, long length, const char *what) {
    vn_err err = VN_ERR_OUT_OF_MEM;
    module_call<vn_clipboard_setdata_fn>(cb, module_symbols()->s_setdata, &err, length,
                                         VN_CLIPBOARD_TEXT, text);
    if (err != VN_ERR_NONE) object_error(&x->w_ob, "%s: the clipboard could not take the text", what);
    return err == VN_ERR_NONE;
}

// What the clipboard holds, in a new handle that the caller owns (left empty when there is no
// text), and the clipboard's answer in *err; null, with *err VN_ERR_OUT_OF_MEM, when no handle
// could be had.
vn_handle fetch_text(vn_object *cb, vn_err *err) {
    vn_handle text = sysmem_newhandle(0);
    if (!text) {
        *err = VN_ERR_OUT_OF_MEM;
        return nullptr;
    }
    *err = VN_ERR_GENERIC;
    module_call<vn_clipboard_gettext_fn>(cb, module_symbols()->s_gettext, err, text, VN_CLIPBOARD_TEXT);
    return text;
}

bool remove_selection(tablewindow *x, grafel *v, const char *what) {
    tabledata *s = v->t.store;
    if (grafel_history_remove(v, std::min<int64_t>(v->selstart, s->size), v->selend) != VN_ERR_NONE) {
        object_error(&x->w_ob, "%s: out of memory; the table is unchanged", what);
        return false;
    }
    v->selstart = -1;
    v->selend = 0;
    selection_changed(v);
    return true;
}

}  // namespace

long tablewindow_copy(tablewindow *x, vn_symbol *) {
    grafel *v = view_of(x);
    if (!has_selection(v)) return -1;
    long length = 0;
    vn_handle text = selection_text(x, v, "copy", &length);
    if (!text) return 0;
    handle_guard textguard(text);
    object_guard cb(new_clipboard());
    if (!cb) {
        object_error(&x->w_ob, "copy: out of memory for the clipboard");
        return 0;
    }
    put_text(x, cb.get(), *text, length, "copy");
    return 0;
}

long tablewindow_clr(tablewindow *x, vn_symbol *) {
    grafel *v = view_of(x);
    // Delete and Backspace, the window's keys for Clear, edit a number being typed instead.
    if (v && v->entryopen) {
        grafel_entrykey(v, 0, 0, '\b');
        return 0;
    }
    if (!can_change(v)) return -1;
    remove_selection(x, v, "clear");
    return 0;
}

long tablewindow_cut(tablewindow *x, vn_symbol *) {
    grafel *v = view_of(x);
    if (!can_change(v)) return 0;
    long length = 0;
    vn_handle text = selection_text(x, v, "cut", &length);
    if (!text) return 0;
    handle_guard textguard(text);
    object_guard cb(new_clipboard());
    // What the clipboard held, to give back should the table not shrink after all: a cut is
    // either done whole or not at all.
    vn_err fetched = VN_ERR_OUT_OF_MEM;
    vn_handle old = cb ? fetch_text(cb.get(), &fetched) : nullptr;
    handle_guard oldguard(old);
    if (fetched == VN_ERR_OUT_OF_MEM) {
        object_error(&x->w_ob, "cut: out of memory for the clipboard; nothing was cut");
        return 0;
    }
    if (!put_text(x, cb.get(), *text, length, "cut")) return 0;
    if (!remove_selection(x, v, "cut")) {
        long oldsize = sysmem_handlesize(old);
        const char *o = oldsize > 0 ? *old : "";
        put_text(x, cb.get(), o, static_cast<long>(std::find(o, o + oldsize, '\0') - o), "cut");
    }
    return 0;
}

long tablewindow_paste(tablewindow *x, vn_symbol *) {
    grafel *v = view_of(x);
    if (!can_change(v)) return 0;
    object_guard cb(new_clipboard());
    if (!cb) {
        object_error(&x->w_ob, "paste: out of memory for the clipboard; the table is unchanged");
        return 0;
    }
    vn_err err = VN_ERR_OUT_OF_MEM;
    vn_handle text = fetch_text(cb.get(), &err);
    handle_guard textguard(text);
    if (err == VN_ERR_OUT_OF_MEM) {
        object_error(&x->w_ob, "paste: out of memory for the text; the table is unchanged");
        return 0;
    }
    if (err != VN_ERR_NONE) {
        object_error(&x->w_ob, "paste: the clipboard's text could not be read; the table is unchanged");
        return 0;
    }
    long size = sysmem_handlesize(text);
    if (size <= 0) return 0;  // nothing to paste
    // The text ends at its terminating zero, or at the end of the block.
    const char *t = *text;
    long length = static_cast<long>(std::find(t, t + size, '\0') - t);
    long count = 0;
    vn_handle values = cliptext_parse(t, length, &count);
    if (!values) {
        object_error(&x->w_ob, "paste: out of memory for the values; the table is unchanged");
        return 0;
    }
    handle_guard valueguard(values);
    if (!has_selection(v)) return 0;
    int64_t start = v->selstart;
    vn_err r = grafel_history_replace(v, start, v->selend, count,
                                      reinterpret_cast<const int32_t *>(*values));
    if (r != VN_ERR_NONE) {
        object_error(&x->w_ob, r == VN_ERR_OUT_OF_MEM
                                   ? "paste: out of memory for the new table; it is unchanged"
                                   : "paste: the table would grow too large; it is unchanged");
        return 0;
    }
    tablewindow_selectrange(x, start, start + count);
    return 0;
}

void tablewindow_selectrange(tablewindow *x, int64_t start, int64_t end) {
    grafel *v = view_of(x);
    if (!v) return;
    int64_t n = v->t.store->size;
    v->selstart = start < 0 ? -1 : static_cast<int32_t>(std::min(start, n - 1));
    v->selend = static_cast<int32_t>(std::min(end, n));
    selection_changed(v);
}

long tablewindow_selectall(tablewindow *x, vn_symbol *) {
    grafel *v = view_of(x);
    if (!v) return 0;
    v->selstart = 0;
    v->selend = v->t.store->size;
    selection_changed(v);
    return 0;
}

// Shared by cut, copy and clear: of the three only copy is offered by a read-only view.
long tablewindow_hasselection(tablewindow *x, vn_symbol *command) {
    grafel *v = view_of(x);
    if (command == g_words.clr && v && v->entryopen) return 1;
    return command == g_words.copy ? has_selection(v) : can_change(v);
}

long tablewindow_canpaste(tablewindow *x, vn_symbol *) {
    grafel *v = view_of(x);
    if (!v) return 0;
    object_guard cb(new_clipboard());
    if (!cb) return 0;
    long answer = 1;
    module_call<vn_clipboard_hastext_fn>(cb.get(), module_symbols()->s_hastext, &answer);
    return answer == 0 && can_change(v);
}

long tablewindow_undo(tablewindow *x, vn_symbol *) {
    grafel *v = view_of(x);
    if (!v || !grafel_canundo(v)) return -1;
    grafel_undo(v);
    return 0;
}

long tablewindow_redo(tablewindow *x, vn_symbol *) {
    grafel *v = view_of(x);
    if (!v || !grafel_canredo(v)) return -1;
    grafel_redo(v);
    return 0;
}

long tablewindow_canundo(tablewindow *x, vn_symbol *) {
    grafel *v = view_of(x);
    return v && grafel_canundo(v);
}

long tablewindow_canredo(tablewindow *x, vn_symbol *) {
    grafel *v = view_of(x);
    return v && grafel_canredo(v);
}
