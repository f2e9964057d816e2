// tablewindow_files.cpp: the editor's File commands for other programs: Import... reads plain
// numbers into the table the view shows, Export... writes its values out, Export Picture...
// draws the view into a picture. Each asks for its file with the host's dialog.
#include "table/tablewindow.h"

#include "storage/numberfile.h"
#include "support/symbols.h"
#include "view/grafel.h"

#include <cstring>
#include <strings.h>

namespace {

grafel *view_of(tablewindow *x) { return reinterpret_cast<grafel *>(x->view); }

bool ends_with(const char *name, const char *ext) {
    const size_t n = std::strlen(name), e = std::strlen(ext);
    return n >= e && strcasecmp(name + n - e, ext) == 0;
}

// The save dialog; false when the user cancels.
bool ask_save(char (&buf)[VN_MAX_PATH_CHARS], vn_pathid *path, const vn_fourcc *types, short n) {
    buf[0] = '\0';
    vn_fourcc type = 0;
    return saveasdialog_extended(buf, path, &type, types, n) == VN_ERR_NONE;
}

}  // namespace

long tablewindow_canimport(tablewindow *x, vn_symbol *) {
    const grafel *v = view_of(x);
    return v && !v->readonly;
}

long tablewindow_import(tablewindow *x, vn_symbol *command) {
    grafel *v = view_of(x);
    if (!tablewindow_canimport(x, command)) return -1;
    // The table the view shows now, which the box moves along when it is renamed.
    if (tabledata_import(v->t.store, empty_symbol(), 0, &x->w_ob) == VN_ERR_NONE)
        tabledata_notify(v->t.store);
    return 0;
}

long tablewindow_export(tablewindow *x, vn_symbol *) {
    grafel *v = view_of(x);
    if (!v) return -1;
    char buf[VN_MAX_PATH_CHARS];
    vn_pathid path = 0;
    const vn_fourcc types[] = {VN_FILETYPE_TEXT};
    if (!ask_save(buf, &path, types, 1)) return 0;
    tabledata_export(v->t.store, buf, path, ends_with(buf, ".csv"), &x->w_ob);
    return 0;
}

long tablewindow_exportpicture(tablewindow *x, vn_symbol *) {
    if (!x->view) return -1;
    char buf[VN_MAX_PATH_CHARS];
    vn_pathid path = 0;
    if (!ask_save(buf, &path, nullptr, 0)) return 0;
    jbox_write_picture(x->view, buf, path);  // the host says why when it cannot
    return 0;
}
