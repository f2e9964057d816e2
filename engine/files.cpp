// files.cpp: the engine's side of table files: the read and write messages (run later, through
// the host's defer), the filename attribute and the file-usage report; and of plain-number
// files: the import and export messages, deferred the same way.
#include "engine/commontable.h"

#include "storage/numberfile.h"
#include "support/symbols.h"

#include <cstring>

namespace {

// File errors belong to the box the user sees; an owner outside a patcher has none.
vn_object *errobj(commontable *x) { return x->box ? x->box : x->owner; }

// The deferral carries the record's address in one object atom. The host drops it when the
// owner is freed first, so the record is alive whenever these run.
commontable *deferred_record(long argc, vn_atom *argv) {
    if (argc < 1 || !argv) return nullptr;
    return reinterpret_cast<commontable *>(atom_getobj(argv));
}

void deferred_read(vn_object *, vn_symbol *name, long argc, vn_atom *argv) {
    if (commontable *x = deferred_record(argc, argv)) commontable_read(x, name);
}

void deferred_write(vn_object *, vn_symbol *name, long argc, vn_atom *argv) {
    if (commontable *x = deferred_record(argc, argv)) commontable_write(x, name);
}

// A second atom, when there is one, carries the import's column or the export's form.
void defer_with_record(commontable *x, vn_defer_fn fn, vn_symbol *name, long argc = 1,
                       vn_int extra = 0) {
    vn_atom a[2];
    atom_setobj(&a[0], reinterpret_cast<vn_object *>(x));
    atom_setlong(&a[1], extra);
    defer(x->owner, fn, name ? name : empty_symbol(), argc, a);
}

vn_int deferred_extra(long argc, vn_atom *argv) { return argc >= 2 ? atom_getlong(argv + 1) : 0; }

void deferred_import(vn_object *, vn_symbol *name, long argc, vn_atom *argv) {
    if (commontable *x = deferred_record(argc, argv))
        commontable_import(x, name, static_cast<long>(deferred_extra(argc, argv)));
}

void deferred_export(vn_object *, vn_symbol *name, long argc, vn_atom *argv) {
    if (commontable *x = deferred_record(argc, argv))
        commontable_export(x, name, deferred_extra(argc, argv) != 0);
}

// The file a write or export goes to: asked for with the save dialog when no name is given
// (false when cancelled), else the name in the default folder, without a search. False after
// reporting a name that is no file's.
bool file_to_write(commontable *x, vn_symbol *name, char (&buf)[VN_MAX_PATH_CHARS],
                   vn_pathid *path) {
    buf[0] = '\0';
    *path = 0;
    if (!name || name == empty_symbol()) {
        vn_fourcc type = 0;
        const vn_fourcc types[] = {VN_FILETYPE_TEXT};
        return saveasdialog_extended(buf, path, &type, types, 1) == VN_ERR_NONE;
    }
    if (!tabledata_filename_fits(name->s_name, errobj(x))) return false;
    // The store remembers a bare name and its folder, however the name was given.
    if (path_frompathname(name->s_name, path, buf) != VN_ERR_NONE) {
        object_error(errobj(x), "%s: not a file name", name->s_name);
        return false;
    }
    return true;
}

}  // namespace

void commontable_read(commontable *x, vn_symbol *name) {
    tabledata_read(x->store, name ? name : empty_symbol(), errobj(x));
    // Announced whatever the read did: every box on the table refreshes.
    tabledata_notify(x->store);
}

void commontable_write(commontable *x, vn_symbol *name) {
    char buf[VN_MAX_PATH_CHARS];
    vn_pathid path = 0;
    if (file_to_write(x, name, buf, &path)) tabledata_write(x->store, buf, path);
}

void commontable_deferread(commontable *x, vn_symbol *name) {
    defer_with_record(x, deferred_read, name);
}

void commontable_deferwrite(commontable *x, vn_symbol *name) {
    defer_with_record(x, deferred_write, name);
}

vn_err commontable_getfilename(commontable *x, long *argc, vn_atom **argv) {
    char alloc;
    if (atom_alloc(argc, argv, &alloc) != VN_ERR_NONE) return VN_ERR_OUT_OF_MEM;
    const tabledata *s = x->store;
    atom_setsym(*argv, s->filename[0] && s->path != 0 ? gensym(s->filename) : empty_symbol());
    *argc = 1;
    return VN_ERR_NONE;
}

vn_err commontable_setfilename(commontable *x, long argc, vn_atom *argv) {
    if (argc < 1 || !argv) return VN_ERR_NONE;
    vn_symbol *name = atom_getsym(argv);
    if (name && name != empty_symbol()) commontable_deferread(x, name);
    return VN_ERR_NONE;
}

void commontable_fileusage(commontable *x, void *collector) {
    const tabledata *s = x->store;
    if (s->filename[0] && s->path != 0) fileusage_addfile(collector, 0, s->filename, s->path);
}

vn_err commontable_import(commontable *x, vn_symbol *name, long column) {
    // A file that cannot be read changes nothing, so nothing is announced.
    vn_err err = tabledata_import(x->store, name ? name : empty_symbol(), column, errobj(x));
    if (err == VN_ERR_NONE) tabledata_notify(x->store);
    return err;
}

void commontable_export(commontable *x, vn_symbol *name, bool csv) {
    char buf[VN_MAX_PATH_CHARS];
    vn_pathid path = 0;
    if (file_to_write(x, name, buf, &path)) tabledata_export(x->store, buf, path, csv, errobj(x));
}

bool commontable_importargs(commontable *x, long argc, vn_atom *argv, vn_symbol **name,
                            long *column) {
    *name = empty_symbol();
    *column = 0;
    if (argc >= 1) {
        if (atom_gettype(argv) != VN_ATOM_SYM) {
            object_error(errobj(x), "import: the file name comes first (import FILE [COLUMN])");
            return false;
        }
        *name = atom_getsym(argv);
    }
    if (argc >= 2) {
        const long type = atom_gettype(argv + 1);
        if (type != VN_ATOM_INT && type != VN_ATOM_FLOAT) {
            object_error(errobj(x), "import: the column must be a number (import FILE [COLUMN])");
            return false;
        }
        const vn_int c = atom_getlong(argv + 1);
        if (c < 1) {
            object_error(errobj(x), "import: column %lld: columns count from 1",
                         static_cast<long long>(c));
            return false;
        }
        *column = static_cast<long>(c);
    }
    return true;
}

void commontable_importmessage(commontable *x, long argc, vn_atom *argv) {
    vn_symbol *name = nullptr;
    long column = 0;
    if (commontable_importargs(x, argc, argv, &name, &column))
        defer_with_record(x, deferred_import, name, 2, column);
}

void commontable_exportmessage(commontable *x, long argc, vn_atom *argv) {
    vn_symbol *csv = g_words.csv;
    vn_symbol *name = empty_symbol();
    long form = 0;
    if (argc >= 1 && atom_gettype(argv) != VN_ATOM_SYM) {
        object_error(errobj(x), "export: the file name comes first (export FILE [csv])");
        return;
    }
    if (argc == 1 && atom_getsym(argv) == csv) {
        form = 1;  // the form alone: the dialog asks for the file
    } else if (argc >= 1) {
        name = atom_getsym(argv);
        if (argc >= 2) {
            if (atom_gettype(argv + 1) != VN_ATOM_SYM || atom_getsym(argv + 1) != csv) {
                object_error(errobj(x), "export: the form after the file name can only be csv "
                                        "(export FILE [csv])");
                return;
            }
            form = 1;
        }
    }
    defer_with_record(x, deferred_export, name, 2, form);
}
