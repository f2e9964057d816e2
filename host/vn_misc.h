/* vn_misc.h: the host's common symbols, random numbers and text helpers. */
#ifndef VN_MISC_H
#define VN_MISC_H

#include "host/vn_types.h"

VN_BEGIN_DECLS

/* Symbols the host defines by role. Borrowed, valid for the host's life. */
typedef struct vn_common_symbols {
    vn_symbol *s_nothing;         /* "": the empty symbol */
    vn_symbol *s_bang;            /* "bang" */
    vn_symbol *s_int;             /* "int": the integer message */
    vn_symbol *s_float;           /* "float" */
    vn_symbol *s_list;            /* "list" */
    vn_symbol *s_symbol;          /* "symbol" */
    vn_symbol *s_box;             /* "box": the namespace of classes typed into patchers */
    vn_symbol *s_nobox;           /* "nobox": the namespace of classes made by code */
    vn_symbol *s_modified;        /* "modified_data": the data-changed notification */
    vn_symbol *s_values_restored; /* "values_restored": stored values were written */
    vn_symbol *s_free;            /* "free": the object is being freed */
    vn_symbol *s_attr_modified;   /* "attr_modified": an attribute changed */
    vn_symbol *s_table;           /* "table": the table-file keyword */
    vn_symbol *s_set;             /* "set": the recall selector of presets */
    vn_symbol *s_obex_box;        /* "#B": extension key of the box holding an object */
    vn_symbol *s_obex_patcher;    /* "#P": extension key of the patcher holding an object */
    vn_symbol *s_dictionary;      /* "#D": bound to the saved dictionary of the box being created */
    vn_symbol *s_preset;          /* "#preset": bound to the preset buffer being filled */
    vn_symbol *s_rect;            /* "rect": a view's rectangle attribute */
    vn_symbol *s_title;           /* "title": a patcher's title attribute */
    vn_symbol *s_notify;          /* "notify" */
    vn_symbol *s_methods;         /* "methods": key of a class's method registry */
    vn_symbol *s_long;            /* "long": attribute type */
    vn_symbol *s_char;            /* "char": attribute type */
    vn_symbol *s_float64;         /* "float64": attribute type */
    vn_symbol *s_sym;             /* "symbol": attribute type (same symbol as s_symbol) */
    vn_symbol *s_atom;            /* "atom": attribute type */
    vn_symbol *s_int32;           /* "int32": attribute type */
    vn_symbol *s_objtype;         /* "object": attribute type */
    vn_symbol *s_patcher;         /* "patcher": the class of patchers, in "nobox" */
    vn_symbol *s_openwindow;      /* "openwindow": a patcher opens (or shows) its window */
    vn_symbol *s_commandtarget;   /* "commandtarget": a patcher view's command owner */
    vn_symbol *s_getname;         /* "getname": an attribute's name query */
    vn_symbol *s_clipboard;       /* "clipboard": the clipboard class, in "nobox" */
    vn_symbol *s_gettext;         /* "gettext": the clipboard's fetch */
    vn_symbol *s_hastext;         /* "hastext": the clipboard's query, 0 when it holds text */
    vn_symbol *s_setdata;         /* "setdata": the clipboard's put */
} vn_common_symbols;

/* The table of common symbols; never null once the host runs. */
vn_common_symbols *common_symbols_gettable(void);

/* A random integer from 0 to 32767, from the host's seedable generator. */
long rerand(void);

/* Non-zero for white space (space, tab, line feed, carriage return, vertical tab, form feed). */
long charset_isspace(uint32_t c);

VN_END_DECLS

#endif
