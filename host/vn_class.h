/* vn_class.h: classes, methods and attributes. */
#ifndef VN_CLASS_H
#define VN_CLASS_H

#include "host/vn_types.h"

VN_BEGIN_DECLS

/* ** argument forms of methods and creators.
   Each form fixes the exact type the host calls the method through (x is the object):
     (no forms)              void f(vn_object *x)
     VN_ARG_LONG x1..4       void f(vn_object *x, vn_int a [, vn_int b ...])   missing integers are 0
     VN_ARG_DEFLONG          as VN_ARG_LONG; the integer is optional
     VN_ARG_FLOAT            void f(vn_object *x, double v)                    missing is 0
     VN_ARG_SYM, VN_ARG_DEFSYM void f(vn_object *x, vn_symbol *s)              missing is the empty symbol
     VN_ARG_GIMME            void f(vn_object *x, vn_symbol *sel, long argc, vn_atom *argv)
     VN_ARG_CANT             a type of the method's own; callers fetch it with object_getmethod
                             and call it through that type; never reached by a message
   The host converts atoms for typed forms: a float to an integer is truncated toward zero
   (saturating at the ends, NaN as 0), an integer to a float is widened; a symbol where a
   number is wanted is refused with a console error. Lists of forms end with VN_ARG_END. */
#define VN_ARG_END 0
#define VN_ARG_LONG 1
#define VN_ARG_FLOAT 2
#define VN_ARG_SYM 3
#define VN_ARG_DEFLONG 4
#define VN_ARG_DEFSYM 5
#define VN_ARG_GIMME 6
#define VN_ARG_CANT 7

/* ** class flags (class_setflags) */
#define VN_CLASS_FLAG_NEWDICTIONARY (1L << 2) /* boxes are built from their dictionary: the host puts
                                                 defaults and saved values there and calls the creator
                                                 with (class name, 1, one object atom holding the
                                                 dictionary, borrowed for the call); the box saves
                                                 itself through its CANT method "jsave" */
#define VN_CLASS_FLAG_OWNATTRARGS (1L << 19)  /* the creator handles its typed @ arguments itself */

/* ** attribute flags: one bit each */
#define VN_ATTR_FLAGS_NONE 0
#define VN_ATTR_GET_OPAQUE (1L << 0)      /* code cannot read it */
#define VN_ATTR_SET_OPAQUE (1L << 1)      /* code cannot write it */
#define VN_ATTR_GET_OPAQUE_USER (1L << 8) /* the user cannot read it (inspector, scripts) */
#define VN_ATTR_SET_OPAQUE_USER (1L << 9) /* the user cannot write it */

/* Attribute accessors. A getter fills *argc and *argv: when the caller supplies a buffer
   (*argc > 0 and *argv not null) it writes at most *argc atoms there; otherwise it allocates
   with sysmem_newptr and the caller owns the list and frees it with sysmem_freeptr
   (atom_alloc and atom_alloc_array do this dance). Setters answer a vn_err that goes back to
   whoever set the value. A null getter or setter reads or writes the field at the offset. */
typedef vn_err (*vn_attr_getter)(vn_object *x, vn_object *attr, long *argc, vn_atom **argv);
typedef vn_err (*vn_attr_setter)(vn_object *x, vn_object *attr, long argc, vn_atom *argv);

/* Attribute types, as the symbols passed to the attribute constructors:
   "char" (8-bit), "long" (64-bit), "int32", "float64", "symbol", "atom", "object". */

/* ** classes */

/* Makes a class. forms: the creator's argument forms, VN_ARG_GIMME or VN_ARG_CANT
   (a CANT creator is called by object_new_imp with (s, argc, argv), never by typed text),
   then VN_ARG_END. size: the record's size, at least sizeof(vn_object).
   Answers null when name or creator is null. The host owns the class for its life. [main] */
vn_class *class_new(const char *name, vn_method creator, vn_freer freer, long size, vn_method menufn,
                    long options, ...);

/* Adds a method under a message name with its argument forms, ending with VN_ARG_END.
   A second method of the same name replaces the first. Unsupported forms are refused with
   VN_ERR_BAD_ARG and a console error. [main] */
vn_err class_addmethod(vn_class *c, vn_method m, const char *name, ...);

/* Sets class flags (VN_CLASS_FLAG_*), added to those already set. [main] */
void class_setflags(vn_class *c, long flags);
/* The flags set so far (VN_CLASS_FLAG_*); 0 for a null class. [main] */
long class_getflags(vn_class *c);

/* Makes the class creatable in a namespace: "box" classes can be typed into a patcher,
   "nobox" classes are made only by code. Answers VN_ERR_DUPLICATE when the namespace already
   holds a class of that name (the old one stays). [main] */
vn_err class_register(vn_symbol *name_space, vn_class *c);

/* The class's name; borrowed, valid for the host's life. */
vn_symbol *class_nameget(vn_class *c);

/* Finds a registered class; null when there is none. */
vn_class *class_findbyname(vn_symbol *name_space, vn_symbol *classname);

/* Class-wide extra data by key. "methods" answers the class's method registry, a vn_hashtab
   of method objects by message name (borrowed, valid for the class's life). The class owns
   stored data from then on and frees it with itself. */
vn_object *class_extra_lookup(vn_class *c, vn_symbol *key);
vn_err class_extra_store(vn_class *c, vn_symbol *key, vn_object *data);

/* ** attributes */

/* Makes an attribute on the field at byte offset `offset` of the record. The caller owns the
   new attribute until class_addattr takes it. Null for an unknown type. */
vn_object *attr_offset_new(const char *name, vn_symbol *type, long flags, vn_attr_getter get,
                           vn_attr_setter set, long offset);
/* An array attribute of up to `size` elements at `offset`; `offsetcount` is the offset of a
   count field of type long, or 0 for a fixed-size array of `size` elements. */
vn_object *attr_offset_array_new(const char *name, vn_symbol *type, long size, long flags,
                                 vn_attr_getter get, vn_attr_setter set, long offsetcount,
                                 long offset);
/* An attribute with accessors only (no field). */
vn_object *attribute_new(const char *name, vn_symbol *type, long flags, vn_attr_getter get,
                         vn_attr_setter set);
/* Adds the attribute to the class, which owns it from then on. VN_ERR_DUPLICATE when the
   class already has one of that name (the new one is freed). [main] */
vn_err class_addattr(vn_class *c, vn_object *attr);
/* Clips numeric values written to the attribute into [min, max] (each bound only when used). */
vn_err attr_addfilter_clip(vn_object *attr, double min, double max, short usemin, short usemax);

/* Attaches a property to a class's attribute, kept and queryable: the value is parsed from
   text as a message is. VN_ERR_NOT_FOUND when the class has no such attribute. [main] */
vn_err class_attr_addattr_parse(vn_class *c, const char *attrname, const char *propname,
                                vn_symbol *type, long flags, const char *parsestr);
/* The same with the value given by a format: one character per value,
   's' a vn_symbol *, 'l' a long, 'd' a double. */
vn_err class_attr_addattr_format(vn_class *c, const char *attrname, const char *propname,
                                 vn_symbol *type, long flags, const char *fmt, ...);
/* Reads a property of a class's attribute into a list the caller owns and frees with
   sysmem_freeptr. VN_ERR_NOT_FOUND when absent. */
vn_err class_attr_getproperty(vn_class *c, vn_symbol *attrname, vn_symbol *propname, long *argc,
                              vn_atom **argv);
/* Attributes added after class_sticky get the property (for example "category") until
   class_sticky_clear. */
void class_sticky(vn_class *c, vn_symbol *stickyname, vn_symbol *name, vn_object *value);
void class_sticky_clear(vn_class *c, vn_symbol *stickyname, vn_symbol *name);

/* Adds a property to any object that keeps attributes (a method object from the registry,
   for instance): the value is parsed from text; a symbol-typed value of several words is kept
   as one symbol of the whole text. The host's help shows a method object's "synopsis": the
   message's arguments by name and what it does, in one line ("read [FILE]: reads a table
   file"). [main] */
vn_err object_addattr_parse(vn_object *x, const char *attrname, vn_symbol *type, long flags,
                            const char *parsestr);
/* Reads a property added by object_addattr_parse; the caller owns the list (sysmem_freeptr). */
vn_err object_getattr_property(vn_object *x, vn_symbol *attrname, long *argc, vn_atom **argv);

/* ** attribute arguments in typed text: "@name values..." */

/* The number of atoms before the first attribute argument. */
long attr_args_offset(short argc, vn_atom *argv);
/* Sets each attribute argument on the object (by name, as object_attr_setvalueof). */
void attr_args_process(vn_object *x, short argc, vn_atom *argv);
/* Collects the attribute arguments into the dictionary, one entry per name, in order. */
void attr_args_dictionary(vn_dictionary *d, short argc, vn_atom *argv);
/* Sets every entry of the dictionary that names an attribute of the object. */
void attr_dictionary_process(vn_object *x, vn_dictionary *d);

VN_END_DECLS

#endif
