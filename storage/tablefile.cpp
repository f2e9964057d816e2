// tablefile.cpp: table files. A table file is one message: the table keyword, then the values
// in index order; its length is the table's size. Written as text, read in either form.
#include "storage/tabledata.h"

#include "support/guards.h"
#include "support/symbols.h"

#include <algorithm>
#include <cstring>

namespace {

// Leaves the buffer empty and answers false when the name cannot be held with its zero.
bool copy_filename(char (&buf)[VN_MAX_PATH_CHARS], const char *name) {
    size_t len = std::strlen(name);
    if (len >= VN_MAX_PATH_CHARS) {
        buf[0] = '\0';
        return false;
    }
    std::memcpy(buf, name, len + 1);
    return true;
}

// A file read whole that is no table file: say what form a table file has, and what reads
// plain numbers (`shown` is the name asked for, or the file the dialog chose).
void report_nottable(vn_object *errobj, const char *shown) {
    object_error(errobj,
                 "%s: not a table file (the first word must be \"%s\"); import reads plain "
                 "numbers",
                 shown, module_symbols()->s_table->s_name);
}

// Whether the file's text begins, after white space, with `word` and then white space, ';' or
// its end: a table file, even one damaged past its keyword. Only the file's first bytes are
// read; a file that puts more white space than that before its first word is taken for none.
bool textfile_startswith(const char *name, vn_pathid path, const char *word) {
    char head[4096];
    long length = 0;
    if (sysfile_readstart(name, path, head, sizeof head, &length) != VN_ERR_NONE) return false;
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    const char *p = head, *end = head + length;
    while (p < end && space(*p)) ++p;
    const size_t n = std::strlen(word);
    if (static_cast<size_t>(end - p) < n || std::memcmp(p, word, n) != 0) return false;
    p += n;
    return p == end || space(*p) || *p == ';';
}

// A name too long to be a file name: say so, showing only its start.
void report_longname(vn_object *errobj, const char *name) {
    object_error(errobj, "%.32s...: file name too long (%zu characters, at most %d)", name,
                 std::strlen(name), VN_MAX_PATH_CHARS - 1);
}

}  // namespace

bool tabledata_filename_fits(const char *name, vn_object *errobj) {
    if (std::strlen(name) < VN_MAX_PATH_CHARS) return true;
    if (errobj) report_longname(errobj, name);
    return false;
}

vn_err tabledata_read(tabledata *x, vn_symbol *name, vn_object *errobj, bool asked) {
    vn_common_symbols *cs = module_symbols();
    if (!name) name = cs->s_nothing;
    const bool dialog = name == cs->s_nothing;
    char buf[VN_MAX_PATH_CHARS];
    if (!copy_filename(buf, name->s_name)) {
        // A table name is looked up as a file only in passing; no file can have this one.
        if (asked) report_longname(errobj, name->s_name);
        return VN_ERR_BAD_ARG;
    }
    vn_pathid path = 0;
    vn_fourcc type = 0;
    vn_err err = dialog ? open_dialog(buf, &path, &type, nullptr, 0)
                        : locatefile_extended(buf, &path, &type, nullptr, 0);
    if (err != VN_ERR_NONE) {
        // A cancelled dialog says nothing (the host notes a chosen file it cannot open), nor
        // does a table whose name is no file's; a file asked for by name that is not there is
        // reported, a folder or a broken link included.
        if (asked && !dialog) object_error(errobj, "%s: file not found", name->s_name);
        return err;
    }

    handle_guard values;
    long n = 0;
    {
        binbuf_guard bb(binbuf_new());
        if (!bb) {
            object_error(errobj, "%s: out of memory reading file", buf);
            return VN_ERR_OUT_OF_MEM;
        }
        err = binbuf_read(bb.get(), buf, path, type == VN_FILETYPE_BINARY);
        if (err == VN_ERR_OUT_OF_MEM) {
            object_error(errobj, "%s: out of memory reading file", buf);
            return err;
        }
        // Text that is no message file at all (numbers without the ';' that ends a message)
        // is no table file; a table file damaged after its keyword cannot be read.
        if (err == VN_ERR_FORMAT && !textfile_startswith(buf, path, cs->s_table->s_name)) {
            report_nottable(errobj, dialog ? buf : name->s_name);
            return VN_ERR_FORMAT;
        }
        if (err != VN_ERR_NONE) {
            object_error(errobj, "%s: error reading file", buf);
            return VN_ERR_IO;
        }
        err = binbuf_gethandle(bb.get(), cs->s_table, values.out(), &n);
        if (err == VN_ERR_OUT_OF_MEM) {
            object_error(errobj, "%s: out of memory reading file", buf);
            return err;
        }
        if (err != VN_ERR_NONE) {
            report_nottable(errobj, dialog ? buf : name->s_name);
            return VN_ERR_FORMAT;
        }
    }
    // An empty table file changes nothing, not even the remembered file.
    if (n <= 0 || !values) return VN_ERR_NONE;

    err = tabledata_resize(x, std::max<long>(n, 2));
    if (err != VN_ERR_NONE) {
        object_error(errobj, err == VN_ERR_OUT_OF_MEM ? "%s: out of memory reading file"
                                                       : "%s: too many values for a table",
                     buf);
        return err;
    }
    std::memcpy(x->values, *values.get(), static_cast<size_t>(n) * sizeof(int32_t));
    tabledata_touch(x);
    std::memcpy(x->filename, buf, std::strlen(buf) + 1);
    x->path = path;
    return VN_ERR_NONE;
}

vn_err tabledata_write(tabledata *x, const char *filename, vn_pathid path) {
    if (x->size <= 0 || !x->values) return VN_ERR_NONE;
    char buf[VN_MAX_PATH_CHARS];
    if (!copy_filename(buf, filename)) {
        report_longname(&x->t_ob, filename);
        return VN_ERR_BAD_ARG;
    }
    vn_err err = VN_ERR_OUT_OF_MEM;
    {
        // The store's values go in as they are: the host reads a sysmem pointer held in
        // place of a handle, so nothing is copied before the atoms are made.
        binbuf_guard bb(binbuf_new());
        if (bb) {
            err = binbuf_set(bb.get(), module_symbols()->s_table, 0, nullptr);
            if (err == VN_ERR_NONE)
                err = binbuf_inshandle(bb.get(), reinterpret_cast<vn_handle>(&x->values), x->size);
        }
        if (err == VN_ERR_OUT_OF_MEM)
            object_error(&x->t_ob, "%s: out of memory writing file", buf);
        else if (err != VN_ERR_NONE)
            object_error(&x->t_ob, "%s: error writing file", buf);
        else  // the host reports its own write failures, and leaves an old file whole
            err = binbuf_write(bb.get(), buf, path, 0);
    }
    // Remembered even when the write failed, so that the next save goes to the same place.
    std::memcpy(x->filename, buf, std::strlen(buf) + 1);
    x->path = path;
    return err;
}
