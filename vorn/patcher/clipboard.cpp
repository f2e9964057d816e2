// clipboard.cpp: the clipboard text, and the clipboard class that editors make for each use.
#include "vorn/patcher/clipboard.h"

#include "vorn/runtime/runtime.h"

#include <climits>
#include <cstring>
#include <utility>

namespace vorn {
namespace {

std::string g_clipboard;
const ClipboardStore *g_store = nullptr;
vn_class *g_clipboard_class = nullptr;

// Brings g_clipboard up to date with the system clipboard, when a window put one in place;
// false, with the reason said against x (when given), when it could not be read.
bool refresh(vn_object *x = nullptr) {
    if (!g_store) return true;
    std::string why;
    if (g_store->get(g_clipboard, why)) return true;
    g_clipboard.clear();
    if (x) object_error(x, "the clipboard's text could not be read: %s", why.c_str());
    return false;
}

void *clipboard_new(vn_symbol *, long, vn_atom *) { return object_alloc(g_clipboard_class); }

// Sets the text where it lives; false, with the reason in why and nothing of the old text
// kept, when the system clipboard could not take it.
bool store_text(std::string text, std::string &why) {
    g_clipboard = std::move(text);
    if (!g_store || g_store->set(g_clipboard, why)) return true;
    g_clipboard.clear();
    return false;
}

vn_err clipboard_setdata(vn_object *x, long length, long kind, const char *text) {
    if (kind != VN_CLIPBOARD_TEXT || length < 0 || (length > 0 && !text)) return VN_ERR_BAD_ARG;
    std::string why;
    if (store_text(std::string(text ? text : "", (size_t)length), why)) return VN_ERR_NONE;
    object_error(x, "the clipboard could not take the text: %s", why.c_str());
    return VN_ERR_GENERIC;
}

vn_err clipboard_gettext(vn_object *x, vn_handle h, long kind) {
    if (kind != VN_CLIPBOARD_TEXT || !h) return VN_ERR_BAD_ARG;
    if (!refresh(x)) {
        sysmem_resizehandle(h, 0);
        return VN_ERR_GENERIC;
    }
    if (g_clipboard.empty()) return sysmem_resizehandle(h, 0);
    if (g_clipboard.size() >= (size_t)LONG_MAX) return VN_ERR_OUT_OF_MEM;
    if (vn_err e = sysmem_resizehandle(h, (long)g_clipboard.size() + 1); e != VN_ERR_NONE) return e;
    std::memcpy(*h, g_clipboard.data(), g_clipboard.size());
    (*h)[g_clipboard.size()] = '\0';
    return VN_ERR_NONE;
}

long clipboard_hastext(vn_object *) {
    refresh();
    return g_clipboard.empty() ? VN_ERR_NOT_FOUND : VN_ERR_NONE;
}

}  // namespace

const std::string &clipboard_text() {
    refresh();
    return g_clipboard;
}

void clipboard_set_text(std::string text) {
    std::string why;
    if (!store_text(std::move(text), why)) console_error("clipboard: the text could not be set: %s", why.c_str());
}

void clipboard_use(const ClipboardStore *store) { g_store = store; }

void clipboard_setup() {
    if (g_clipboard_class) return;
    vn_common_symbols *s = common_symbols_gettable();
    g_clipboard_class = class_make(s->s_clipboard->s_name, clipboard_new, nullptr, sizeof(vn_object));
    class_addmethod(g_clipboard_class, cant_entry<vn_clipboard_setdata_fn>(clipboard_setdata), s->s_setdata->s_name,
                    VN_ARG_CANT, VN_ARG_END);
    class_addmethod(g_clipboard_class, cant_entry<vn_clipboard_gettext_fn>(clipboard_gettext), s->s_gettext->s_name,
                    VN_ARG_CANT, VN_ARG_END);
    class_addmethod(g_clipboard_class, cant_entry<vn_clipboard_hastext_fn>(clipboard_hastext), s->s_hastext->s_name,
                    VN_ARG_CANT, VN_ARG_END);
    class_register(s->s_nobox, g_clipboard_class);
}

}  // namespace vorn
