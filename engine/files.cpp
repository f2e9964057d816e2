// files.cpp: the engine's side of table files: the read and write messages (run later, through
// the host's defer), the filename attribute and the file-usage report; and of plain-number
// files: the import and export messages, deferred the same way.
#include "engine/commontable.h"

#include "storage/numberfile.h"
#include "storage/soundfile.h"
#include "support/symbols.h"

#include <algorithm>
#include <charconv>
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

// The atoms after the record, when there are any, carry the import's column and scale or the
// export's form, rate and bits.
void defer_with_record(commontable *x, vn_defer_fn fn, vn_symbol *name, long argc = 1,
                       vn_int extra = 0, const vn_atom *more = nullptr, long nmore = 0) {
    vn_atom a[4];
    atom_setobj(&a[0], reinterpret_cast<vn_object *>(x));
    atom_setlong(&a[1], extra);
    for (long i = 0; i < nmore && i < 2; ++i) a[2 + i] = more[i];
    defer(x->owner, fn, name ? name : empty_symbol(), argc + std::min(nmore, 2L), a);
}

vn_int deferred_extra(long argc, vn_atom *argv, long k = 1) {
    return argc > k ? atom_getlong(argv + k) : 0;
}

// The scale a message gave, as the decimal it was typed as: an integer as it stands, a float
// as the shortest decimal that reads back as it.
bool scale_of(const vn_atom *a, numberfile_scale *out) {
    const long type = atom_gettype(a);
    if (type != VN_ATOM_INT && type != VN_ATOM_FLOAT) return false;
    char text[64];
    const std::to_chars_result r =
        type == VN_ATOM_FLOAT ? std::to_chars(text, text + sizeof text - 1, atom_getfloat(a))
                              : std::to_chars(text, text + sizeof text - 1, atom_getlong(a));
    *r.ptr = '\0';
    return r.ec == std::errc() && numberfile_scale_read(text, out);
}

void deferred_import(vn_object *, vn_symbol *name, long argc, vn_atom *argv) {
    if (commontable *x = deferred_record(argc, argv))
        commontable_import(x, name, static_cast<long>(deferred_extra(argc, argv)),
                           argc >= 3 ? argv + 2 : nullptr);
}

void deferred_export(vn_object *, vn_symbol *name, long argc, vn_atom *argv) {
    commontable *x = deferred_record(argc, argv);
    if (!x) return;
    const vn_int rate = deferred_extra(argc, argv, 2), bits = deferred_extra(argc, argv, 3);
    commontable_export(x, name, deferred_extra(argc, argv) != 0, rate ? rate : kSoundDefaultRate,
                       bits ? bits : kSoundDefaultBits);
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

vn_err commontable_import(commontable *x, vn_symbol *name, long column, const vn_atom *scale) {
    numberfile_scale by;
    const bool scaled = scale && scale_of(scale, &by);
    // A file that cannot be read changes nothing, so nothing is announced.
    vn_err err = tabledata_import(x->store, name ? name : empty_symbol(), column, errobj(x),
                                  scaled ? &by : nullptr);
    if (err == VN_ERR_NONE) tabledata_notify(x->store);
    return err;
}

void commontable_export(commontable *x, vn_symbol *name, bool csv, long rate, long bits) {
    char buf[VN_MAX_PATH_CHARS];
    vn_pathid path = 0;
    if (!file_to_write(x, name, buf, &path)) return;
    if (!csv && soundfile_format_for(buf))
        tabledata_exportsound(x->store, buf, path, rate, bits, errobj(x));
    else
        tabledata_export(x->store, buf, path, csv, errobj(x));
}

bool commontable_importargs(commontable *x, long argc, vn_atom *argv, vn_symbol **name,
                            long *column, const vn_atom **scale) {
    *name = empty_symbol();
    *column = 0;
    *scale = nullptr;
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
    if (argc >= 3) {
        numberfile_scale by;
        if (!scale_of(argv + 2, &by)) {
            object_error(errobj(x), "import: the scale must be a number (import FILE [COLUMN "
                                    "[SCALE]])");
            return false;
        }
        if (argc > 3) {
            object_error(errobj(x), "import: too many arguments (import FILE [COLUMN [SCALE]])");
            return false;
        }
        *scale = argv + 2;
    }
    return true;
}

void commontable_importmessage(commontable *x, long argc, vn_atom *argv) {
    vn_symbol *name = nullptr;
    long column = 0;
    const vn_atom *scale = nullptr;
    if (commontable_importargs(x, argc, argv, &name, &column, &scale))
        defer_with_record(x, deferred_import, name, 2, column, scale, scale ? 1 : 0);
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
    } else if (argc >= 1 && soundfile_format_for(atom_getsym(argv)->s_name)) {
        // A sound file: its rate and bits, checked here so that a mistake is said at once.
        name = atom_getsym(argv);
        vn_atom more[2];
        atom_setlong(&more[0], kSoundDefaultRate);
        atom_setlong(&more[1], kSoundDefaultBits);
        for (long k = 1; k < argc; ++k) {
            const long type = atom_gettype(argv + k);
            const vn_int v = atom_getlong(argv + k);
            const bool whole = type == VN_ATOM_INT ||
                               (type == VN_ATOM_FLOAT && atom_getfloat(argv + k) == double(v));
            if (k > 2) {
                object_error(errobj(x), "export: too many arguments (export FILE.wav [RATE [BITS]])");
                return;
            }
            if (type == VN_ATOM_SYM && atom_getsym(argv + k) == csv) {
                object_error(errobj(x), "export: a sound file has no csv form (export FILE.wav "
                                        "[RATE [BITS]])");
                return;
            }
            if (k == 1 && (!whole || v < 1 || v > 1000000)) {
                object_error(errobj(x), "export: the rate must be a whole number from 1 to "
                                        "1000000 (export FILE.wav [RATE [BITS]])");
                return;
            }
            if (k == 2 && (!whole || (v != 8 && v != 16 && v != 24 && v != 32))) {
                object_error(errobj(x), "export: the bits must be 8, 16, 24 or 32 (export "
                                        "FILE.wav [RATE [BITS]])");
                return;
            }
            atom_setlong(&more[k - 1], v);
        }
        defer_with_record(x, deferred_export, name, 2, 0, more, 2);
        return;
    } else if (argc >= 1) {
        name = atom_getsym(argv);
        if (argc > 2) {
            object_error(errobj(x), "export: a file name and csv at most (export FILE [csv])");
            return;
        }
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
