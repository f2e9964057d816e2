// tablewindow_files.cpp: the editor's File commands: Import... and Export... are the view's
// own "import" and "export", so that a file comes in as one step of the view's history and
// goes out as the message writes it; Export Picture... draws the view into a picture; "saveto"
// writes the box's table as a table file, which is how the host saves from the window.
#include "table/tablewindow.h"

#include "storage/numberfile.h"
#include "storage/tabledata.h"
#include "support/symbols.h"
#include "view/grafel.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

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
    if (!tablewindow_canimport(x, command)) return -1;
    char buf[VN_MAX_PATH_CHARS] = "";
    vn_pathid path = 0;
    vn_fourcc type = 0;
    if (open_dialog(buf, &path, &type, nullptr, 0) != VN_ERR_NONE) return 0;
    char full[VN_MAX_PATH_CHARS];
    if (path_topathname(path, buf, full) != VN_ERR_NONE) {
        object_error(&x->w_ob, "import: %s: the file's folder cannot be named", buf);
        return 0;
    }
    vn_atom file;
    atom_setsym(&file, gensym(full));
    // A row of several fields, or a sound of several channels: the user says which to take,
    // and the answer comes back as "importcolumn" (nothing comes once the window is gone).
    // A file that cannot be read goes to the view all the same, which says why.
    tabledata_importchoices choices;
    if (tabledata_importchoices_of(full, 0, &choices) == VN_ERR_NONE && choices.count > 1) {
        const char *labels[kNumberfileRowFields];
        for (long i = 0; i < choices.count; ++i) labels[i] = choices.labels[i];
        char question[VN_MAX_PATH_CHARS + 32];
        std::snprintf(question, sizeof question, "Import which %s of %s?",
                      choices.sound ? "channel" : "column", buf);
        choice_dialog(&x->w_ob, question, choices.count, labels, choices.preselect,
                      g_words.importcolumn, 1, &file);
        return 0;
    }
    object_method_typed(x->view, command, 1, &file, nullptr);
    return 0;
}

void tablewindow_importcolumn(tablewindow *x, vn_symbol *, long argc, vn_atom *argv) {
    if (argc != 2 || argv[0].a_type != VN_ATOM_SYM || argv[1].a_type != VN_ATOM_INT) return;
    if (!tablewindow_canimport(x, nullptr)) return;
    object_method_typed(x->view, g_words.importmsg, 2, argv, nullptr);
}

long tablewindow_export(tablewindow *x, vn_symbol *command) {
    if (!x->view) return -1;
    char buf[VN_MAX_PATH_CHARS];
    vn_pathid path = 0;
    const vn_fourcc types[] = {VN_FILETYPE_TEXT};
    if (!ask_save(buf, &path, types, 1)) return 0;
    // The form follows the name the user gave, which the message leaves to its caller.
    char full[VN_MAX_PATH_CHARS];
    if (path_topathname(path, buf, full) != VN_ERR_NONE) {
        object_error(&x->w_ob, "export: %s: the file's folder cannot be named", buf);
        return 0;
    }
    vn_atom argv[2];
    atom_setsym(argv, gensym(full));
    atom_setsym(argv + 1, g_words.csv);
    object_method_typed(x->view, command, ends_with(buf, ".csv") ? 2 : 1, argv, nullptr);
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

vn_err tablewindow_saveto(tablewindow *x, const char *name, vn_pathid path) {
    // The table the box shows now, which is not always the one the window was opened on.
    tabledata *store = x->tablebox ? table_store(x->tablebox) : nullptr;
    if (!store) return VN_ERR_NONE;
    return tabledata_write(store, name, path);
}
