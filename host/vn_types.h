/* vn_types.h: the basic types of the Vorn host API: objects, symbols, atoms, handles,
   geometry, error codes and the named constants that travel with them.
   Declarations only; the host's own types stay inside the host. */
#ifndef VN_TYPES_H
#define VN_TYPES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define VN_BEGIN_DECLS extern "C" {
#define VN_END_DECLS }
#else
#define VN_BEGIN_DECLS
#define VN_END_DECLS
#endif

#if defined(__GNUC__)
#define VN_PRINTF(f, a) __attribute__((format(printf, f, a)))
#define VN_EXPORT __attribute__((visibility("default")))
#else
#define VN_PRINTF(f, a)
#define VN_EXPORT
#endif

VN_BEGIN_DECLS

/* ** error codes: one meaning per line; every host call that can fail answers one */
typedef int32_t vn_err;
#define VN_ERR_NONE 0         /* success */
#define VN_ERR_GENERIC -1     /* the operation failed for a reason of its own */
#define VN_ERR_INVALID_PTR -2 /* a null or foreign object where an object was needed */
#define VN_ERR_DUPLICATE -3   /* the name or entry is already taken */
#define VN_ERR_OUT_OF_MEM -4  /* an allocation failed */
#define VN_ERR_BAD_ARG -5     /* an argument of the wrong type, count or range */
#define VN_ERR_NOT_FOUND -6   /* no such file, entry, method or attribute */
#define VN_ERR_IO -7          /* the operating system refused a read or write */
#define VN_ERR_CANCELLED -8   /* the user cancelled a dialog */
#define VN_ERR_FORMAT -9      /* the content does not have the expected form */
#define VN_ERR_NOT_REGULAR -10 /* a folder, device or pipe where a regular file was needed */
#define VN_ERR_TOO_LARGE -11   /* a file larger than the host reads (1 GiB) */

/* ** numbers */
typedef int64_t vn_int;     /* the integer of an atom */
typedef double vn_float;    /* the float of an atom */
typedef int16_t vn_pathid;  /* a folder known to the host; 0 is none */
typedef uint32_t vn_fourcc; /* a file type code of four characters */
#define VN_FOURCC(a, b, c, d) \
    (((vn_fourcc)(a) << 24) | ((vn_fourcc)(b) << 16) | ((vn_fourcc)(c) << 8) | (vn_fourcc)(d))
#define VN_FILETYPE_TEXT VN_FOURCC('T', 'E', 'X', 'T')   /* a text message file */
#define VN_FILETYPE_BINARY VN_FOURCC('V', 'B', 'I', 'N') /* a binary message file */
#define VN_MAX_PATH_CHARS 2048 /* size of every file-name buffer the file calls fill, zero included */

/* ** objects: every record the host creates begins with a vn_object */
typedef struct vn_class vn_class; /* opaque: a registered class */
typedef struct vn_object {
    vn_class *o_class; /* set by object_alloc; never changed */
    void *o_host;      /* the host's own per-object data; the module never touches it */
} vn_object;

/* The header of objects that are drawn in a view (class set up with jbox_initclass). */
typedef struct vn_box {
    vn_object b_ob;
    vn_object *b_firstin; /* the object that receives the box's first inlet; set by the box, usually to itself */
    void *b_host;         /* the host's own view data */
} vn_box;

typedef vn_object vn_dictionary; /* ordered named entries; see vn_dict.h */
typedef vn_object vn_hashtab;    /* objects by symbol; see vn_dict.h */
typedef vn_object vn_binbuf;     /* a message buffer; see vn_binbuf.h */
typedef vn_object vn_clock;      /* see vn_sched.h */
typedef vn_object vn_outlet;     /* see vn_io.h */
typedef vn_object vn_inlet;      /* see vn_io.h */

/* ** symbols: one per text, interned for the host's life */
typedef struct vn_symbol {
    const char *s_name; /* the text; borrowed, valid for the host's life */
    vn_object *s_thing; /* the bound-object slot, read and written directly by anyone */
} vn_symbol;

/* ** atoms */
#define VN_ATOM_NOTHING 0
#define VN_ATOM_INT 1
#define VN_ATOM_FLOAT 2
#define VN_ATOM_SYM 3
#define VN_ATOM_OBJ 4
typedef struct vn_atom {
    int16_t a_type; /* one of VN_ATOM_* */
    union {
        vn_int w_long;
        vn_float w_float;
        vn_symbol *w_sym;
        vn_object *w_obj;
    } a_w;
} vn_atom;

/* ** memory */
typedef char **vn_handle; /* a relocatable block: *h moves on resize, h does not */

/* ** geometry and colour */
typedef struct vn_rect {
    double x, y, width, height;
} vn_rect;
typedef struct vn_point {
    double x, y;
} vn_point;
typedef struct vn_rgba {
    double red, green, blue, alpha; /* each from 0 to 1 */
} vn_rgba;

/* ** functions the host calls back.
   A registered method keeps the exact type of its argument form (vn_class.h); the host stores it
   as vn_method and casts it back to that exact type before each call. */
typedef void (*vn_method)(void);
typedef void *(*vn_creator)(vn_symbol *s, long argc, vn_atom *argv); /* creator of typed boxes */
typedef void (*vn_freer)(vn_object *x);

VN_END_DECLS

#endif
