/* vn_sched.h: clocks, deferred calls and the event context. Everything runs on the host's one
   main thread; headless runs use virtual time that only the host moves. */
#ifndef VN_SCHED_H
#define VN_SCHED_H

#include "host/vn_types.h"

VN_BEGIN_DECLS

typedef void (*vn_clock_fn)(vn_object *owner);
typedef void (*vn_defer_fn)(vn_object *x, vn_symbol *s, long argc, vn_atom *argv);

/* A clock that calls fn with owner when it fires. The caller owns it and frees it with
   object_free, which also unsets it. Null when memory runs out. [main] */
vn_clock *clock_new(vn_object *owner, vn_clock_fn fn);
/* Fires the clock once, ms from now (a negative delay counts as 0); re-arming a set clock
   moves it. [main] */
void clock_delay(vn_clock *c, long ms);
/* As clock_delay, with a fractional delay in ms (a negative or NaN delay counts as 0). [main] */
void clock_fdelay(vn_clock *c, double ms);
/* Takes back the clock's pending firing; a clock that is not set stays so. [main] */
void clock_unset(vn_clock *c);
/* The host's time in milliseconds. */
double gettime(void);

/* Runs fn(x, s, argc, argv) after the current message has returned, before the next input,
   in order of deferral. The atoms are copied before the call returns. A deferral whose
   object is freed first is dropped. [main] */
void defer(vn_object *x, vn_defer_fn fn, vn_symbol *s, short argc, vn_atom *argv);
/* As defer: fn runs after the current message has returned, behind every deferral already
   queued. The atoms are copied before the call returns. [main] */
void defer_low(vn_object *x, vn_defer_fn fn, vn_symbol *s, short argc, vn_atom *argv);

/* ** the event context: what the host is doing while it calls the module */
#define VN_EVENT_KIND_PATCHER 8         /* the host is working on a patcher */
#define VN_EVENT_CODE_RESTORE_ATTRS 8192 /* ... applying the saved attributes of a box */
typedef struct vn_eventcontext {
    int32_t kind;
    int32_t code;
    struct vn_eventcontext *next; /* the enclosing context; null at the outermost */
} vn_eventcontext;
/* The innermost context; null when the host is doing nothing in particular. Borrowed, valid
   until the current call returns. */
vn_eventcontext *eventcontext_get(void);

VN_END_DECLS

#endif
