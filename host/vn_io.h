/* vn_io.h: inlets, outlets, assistance and inlet information. */
#ifndef VN_IO_H
#define VN_IO_H

#include "host/vn_types.h"

VN_BEGIN_DECLS

/* ** inlets: inlet 0 takes messages by selector; proxy inlets deliver a message of their own */

/* Adds integer inlet number n (1 to 9) to the object: an integer arriving there calls the
   method "inN" (in1, in2, ...), a float is truncated first. Null when n is out of range or
   memory runs out. Borrowed, valid until the object is freed (the object frees it). [main] */
vn_inlet *intin(vn_object *x, short n);

/* ** outlets. Each new outlet lies to the left of those made before it: the last made is
   outlet 0. Borrowed, valid until the object is freed (the object frees it). Null when memory
   runs out. [main] */
vn_outlet *bangout(vn_object *x);
vn_outlet *intout(vn_object *x);
vn_outlet *floatout(vn_object *x);
vn_outlet *listout(vn_object *x);
vn_outlet *outlet_new(vn_object *x, const char *type); /* type is informative; null for any */

/* Outputs, depth-first and synchronous, to every cord of the outlet in order of connection.
   Each answers the outlet, or null when the output failed: a null outlet, or a chain deeper
   than the host's limit (console error "stack overflow" against the object). [main] */
void *outlet_bang(vn_outlet *o);
void *outlet_int(vn_outlet *o, vn_int n);
void *outlet_float(vn_outlet *o, double f);
void *outlet_list(vn_outlet *o, vn_symbol *s, short argc, vn_atom *argv);
void *outlet_anything(vn_outlet *o, vn_symbol *s, short argc, vn_atom *argv);

/* ** assistance and inlet information, as the host asks for them through the CANT methods
   "assist" and "inletinfo" of a box in a patcher */
#define VN_ASSIST_INLET 1
#define VN_ASSIST_OUTLET 2
#define VN_ASSIST_MAX 512

/* "assist": the text shown for inlet (io VN_ASSIST_INLET) or outlet (VN_ASSIST_OUTLET) number
   index, written into text, which holds VN_ASSIST_MAX bytes; box is the host's, borrowed for
   the call. [main] */
typedef void (*vn_assist_fn)(vn_object *x, void *box, long io, long index, char *text);
/* "inletinfo": sets *cold to 1 when inlet number index is cold (it keeps a value without
   output), to 0 when it is hot. [main] */
typedef void (*vn_inletinfo_fn)(vn_object *x, void *box, long index, char *cold);

VN_END_DECLS

#endif
