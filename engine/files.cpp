// files.cpp: the engine's side of table files: the read and write messages (run later, through
// the host's defer), the filename attribute and the file-usage report.
#include "engine/commontable.h"

#include "support/symbols.h"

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

void defer_with_record(commontable *x, vn_defer_fn fn, vn_symbol *name) {
    vn_atom a;
    atom_setobj(&a, reinterpret_cast<vn_object *>(x));
    defer(x->owner, fn, name ? name : empty_symbol(), 1, &a);
}

}  // namespace

void commontable_read(commontable *x, vn_symbol *name) {
    tabledata_read(x->store, name ? name : empty_symbol(), errobj(x));
    // Announced whatever the read did: every box on the table refreshes.
    tabledata_notify(x->store);
}

void commontable_write(commontable *x, vn_symbol *name) {
    if (!name || name == empty_symbol()) {
        char buf[VN_MAX_PATH_CHARS] = "";
        vn_pathid path = 0;
        vn_fourcc type = 0;
        const vn_fourcc types[] = {VN_FILETYPE_TEXT};
        if (saveasdialog_extended(buf, &path, &type, types, 1) != VN_ERR_NONE) return;
        tabledata_write(x->store, buf, path);
        return;
    }
    if (!tabledata_filename_fits(name->s_name, errobj(x))) return;
    // The store remembers a bare name and its folder, however the name was given.
    char buf[VN_MAX_PATH_CHARS];
    vn_pathid path = 0;
    if (path_frompathname(name->s_name, &path, buf) != VN_ERR_NONE) {
        object_error(errobj(x), "%s: not a file name", name->s_name);
        return;
    }
    tabledata_write(x->store, buf, path);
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
