/* vn_object.h: symbols, atoms, object life, calls by selector, attribute access, the registry
   and notifications. */
#ifndef VN_OBJECT_H
#define VN_OBJECT_H

#include "host/vn_types.h"

VN_BEGIN_DECLS

/* ** symbols */

/* Interns a text; one symbol per text, for the host's life. A null text is the empty symbol. */
vn_symbol *gensym(const char *text);
/* A symbol whose text no one has interned before. */
vn_symbol *symbol_unique(void);
/* Interns the translation of user-interface text (the host's language; the text itself when
   no translation is known). */
vn_symbol *gensym_tr(const char *text);

/* ** atoms */
void atom_setlong(vn_atom *a, vn_int v);
void atom_setfloat(vn_atom *a, double v);
void atom_setsym(vn_atom *a, vn_symbol *s);
void atom_setobj(vn_atom *a, vn_object *o);
/* Readings: an integer of a float is truncated toward zero (saturating, NaN as 0); a float of
   an integer is widened; a wrong type or a null atom reads as 0, the empty symbol or null. */
vn_int atom_getlong(const vn_atom *a);
double atom_getfloat(const vn_atom *a);
vn_symbol *atom_getsym(const vn_atom *a);
vn_object *atom_getobj(const vn_atom *a);
long atom_gettype(const vn_atom *a);
/* Accessor helpers for getters (vn_class.h): use the caller's list when it has room for one
   (or minsize) atoms, else allocate; *alloc tells whether the list was allocated. */
vn_err atom_alloc(long *argc, vn_atom **argv, char *alloc);
vn_err atom_alloc_array(long minsize, long *argc, vn_atom **argv, char *alloc);
/* Parses text as a message file's atoms (the atoms of every message in order) into a new list: the
   caller owns *argv and frees it with sysmem_freeptr; with no atoms *argv is null and *argc 0.
   VN_ERR_FORMAT for a malformed escape, VN_ERR_OUT_OF_MEM; *argc and *argv stay then. */
vn_err atom_setparse(long *argc, vn_atom **argv, const char *text);

/* ** object life */

/* Allocates an object of the class, zero-filled after the header. Null when memory runs out.
   Inside a creator, the new object joins the box the host is creating (its "#B" and "#P"
   entries, its script name). The caller owns the object and frees it with object_free. [main] */
vn_object *object_alloc(vn_class *c);
/* Calls the class freer, sends the free notification to the object's clients, drops its
   attachments, registration, inlets, outlets and cords, then frees the record.
   VN_ERR_INVALID_PTR for null. [main] */
vn_err object_free(void *x);
void freeobject(vn_object *x); /* the same, answering nothing */

/* Creates an object of a registered class by namespace and class name, calling its creator
   with (s, argc, argv); the atoms are borrowed for the call. Null when the class is unknown
   or the creator answers null. The caller owns the object and frees it with object_free. */
vn_object *object_new_imp(vn_symbol *name_space, vn_symbol *classname, vn_symbol *s, long argc,
                          vn_atom *argv);
/* The same for GIMME creators, with the class name as s. */
vn_object *object_new_typed(vn_symbol *name_space, vn_symbol *classname, long argc, vn_atom *argv);

/* The class and its name; null and the empty symbol for null. */
vn_class *object_class(vn_object *x);
vn_symbol *object_classname(vn_object *x);

/* The object's extension entries: "#B" the box that holds it in a patcher, "#P" the patcher.
   VN_ERR_NOT_FOUND (and *out null) when the object has no such entry. */
vn_err object_obex_lookup(vn_object *x, vn_symbol *key, vn_object **out);

/* ** calls by selector */

/* The method registered under sel, to be cast back to its exact type; null when none. */
vn_method object_getmethod(vn_object *x, vn_symbol *sel);
/* Sends a message as an inlet would: the host converts the atoms to the method's forms and
   calls it. Unknown selector: console error `doesn't understand "SEL"` against the object and
   VN_ERR_NOT_FOUND. rv, when not null, receives nothing (typed methods answer nothing) and is
   set to an empty atom. [main] */
vn_err object_method_typed(vn_object *x, vn_symbol *sel, long argc, vn_atom *argv, vn_atom *rv);
vn_err object_method_long(vn_object *x, vn_symbol *sel, vn_int v, vn_atom *rv);
vn_err object_method_float(vn_object *x, vn_symbol *sel, double v, vn_atom *rv);
vn_err object_method_sym(vn_object *x, vn_symbol *sel, vn_symbol *v, vn_atom *rv);
/* Parses text into atoms (as atom_setparse) and sends them as object_method_typed does.
   VN_ERR_FORMAT when the text does not parse (nothing is sent). [main] */
vn_err object_method_parse(vn_object *x, vn_symbol *sel, const char *text, vn_atom *rv);

/* ** attributes by name */

/* Reads an attribute into a list; with *argc 0 or *argv null the host allocates and the
   caller owns the list (sysmem_freeptr). VN_ERR_NOT_FOUND for no such attribute,
   VN_ERR_GENERIC when it is not readable. */
vn_err object_attr_getvalueof(vn_object *x, vn_symbol *name, long *argc, vn_atom **argv);
/* Writes an attribute through its setter (filters first); answers the setter's code.
   Sends "attr_modified" to the object's clients after a successful write, with the attribute
   as data (its s_getname method answers the name, see vn_box.h). */
vn_err object_attr_setvalueof(vn_object *x, vn_symbol *name, long argc, vn_atom *argv);
vn_err object_attr_setlong(vn_object *x, vn_symbol *name, vn_int v);
vn_err object_attr_setfloat(vn_object *x, vn_symbol *name, double v);
vn_err object_attr_setsym(vn_object *x, vn_symbol *name, vn_symbol *v);
vn_int object_attr_getlong(vn_object *x, vn_symbol *name);
double object_attr_getfloat(vn_object *x, vn_symbol *name);
vn_symbol *object_attr_getsym(vn_object *x, vn_symbol *name);
/* Writes an object into an attribute of type "object". The attribute holds the pointer only:
   the caller still owns the object. */
vn_err object_attr_setobj(vn_object *x, vn_symbol *name, vn_object *v);
/* Marks an attribute as changed: its observers get "attr_modified" (object_notify with the
   attribute as data). */
vn_err object_attr_touch(vn_object *x, vn_symbol *name);

/* ** the registry and notifications */

/* Registers the object in a namespace under a name; clients can then attach to it. Answers
   the object, or null when the name is taken (VN_ERR_DUPLICATE). The registration goes with
   the object when it is freed. */
vn_object *object_register(vn_symbol *name_space, vn_symbol *name, vn_object *x);
/* Takes the registration away: the name is free again, and clients already attached stay
   attached. VN_ERR_NOT_FOUND when x is not registered, VN_ERR_INVALID_PTR when it is no live
   object. [main] */
vn_err object_unregister(vn_object *x);
/* The object registered in the namespace under the name; null when there is none. Borrowed,
   valid until the object is freed. [main] */
vn_object *object_findregistered(vn_symbol *name_space, vn_symbol *name);
/* The name under which the object is registered; null when it is not. */
vn_symbol *object_registeredname(vn_object *x);
/* Attaches a client to a registered server; the client's "notify" method then receives the
   server's notifications. A second attach of the same pair is kept once. Non-zero when the
   server is not registered (VN_ERR_NOT_FOUND) or either is null. */
vn_err object_attach_byptr(vn_object *client, vn_object *server);
vn_err object_detach_byptr(vn_object *client, vn_object *server);
/* A client's "notify" (VN_ARG_CANT): msg from sender, registered as sendername (the empty
   symbol when it is not); data as the notification defines it, borrowed for the call. [main] */
typedef vn_err (*vn_notify_fn)(vn_object *client, vn_symbol *sendername, vn_symbol *msg,
                               vn_object *sender, void *data);
/* Calls each attached client's "notify" at once, in order of attachment. Clients may attach
   or detach during delivery. A server need not be registered to notify; an object with no
   clients notifies no one. */
vn_err object_notify(vn_object *server, vn_symbol *msg, void *data);

/* ** methods the host calls on a box in a patcher when it has them (VN_ARG_CANT) */

/* "appendtodictionary" (and "jsave" for VN_CLASS_FLAG_NEWDICTIONARY classes): the box adds
   its own entries to the dictionary being saved, after the host's; borrowed for the call.
   [main] */
typedef void (*vn_save_fn)(vn_object *x, vn_dictionary *d);
/* "getvalueof": the box's stored value. The box allocates the list with sysmem_newptr; the
   caller owns it, whatever the answer, and frees it with sysmem_freeptr. [main] */
typedef vn_err (*vn_getvalueof_fn)(vn_object *x, long *argc, vn_atom **argv);
/* "setvalueof": writes a stored value; the atoms are borrowed for the call. [main] */
typedef vn_err (*vn_setvalueof_fn)(vn_object *x, long argc, vn_atom *argv);

VN_END_DECLS

#endif
