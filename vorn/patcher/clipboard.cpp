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

// Brings g_clipboard up to date with the system clipboard, when a window put one in place.
void refresh() {
    if (g_store && !g_store->get(g_clipboard)) g_clipboard.clear();
}

void *clipboard_new(vn_symbol *, long, vn_atom *) { return object_alloc(g_clipboard_class); }

vn_err clipboard_setdata(vn_object *, long length, long kind, const char *text) {
    if (kind != VN_CLIPBOARD_TEXT || length < 0 || (length > 0 && !text)) return VN_ERR_BAD_ARG;
    clipboard_set_text(std::string(text ? text : "", (size_t)length));
    return VN_ERR_NONE;
}

vn_err clipboard_gettext(vn_object *, vn_handle h, long kind) {
    if (kind != VN_CLIPBOARD_TEXT || !h) return VN_ERR_BAD_ARG;
    refresh();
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
    g_clipboard = std::move(text);
    if (g_store) g_store->set(g_clipboard);
}

void clipboard_use(const ClipboardStore *store) { g_store = store; }

void clipboard_setup() {
    if (g_clipboard_class) return;
    vn_common_symbols *s = common_symbols_gettable();
    g_clipboard_class = class_make(s->s_clipboard->s_name, clipboard_new, nullptr, sizeof(vn_object));
    class_addmethod(g_clipboard_class, reinterpret_cast<vn_method>(clipboard_setdata), s->s_setdata->s_name,
                    VN_ARG_CANT, VN_ARG_END);
    class_addmethod(g_clipboard_class, reinterpret_cast<vn_method>(clipboard_gettext), s->s_gettext->s_name,
                    VN_ARG_CANT, VN_ARG_END);
    class_addmethod(g_clipboard_class, reinterpret_cast<vn_method>(clipboard_hastext), s->s_hastext->s_name,
                    VN_ARG_CANT, VN_ARG_END);
    class_register(s->s_nobox, g_clipboard_class);
}

}  // namespace vorn
