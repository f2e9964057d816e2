/* vn_console.h: the console. Each line names the object: its script name, that of the box
   that holds it, else its class name. One host function takes every line, so one breakpoint
   catches them all. */
#ifndef VN_CONSOLE_H
#define VN_CONSOLE_H

#include "host/vn_types.h"

VN_BEGIN_DECLS

void post(const char *fmt, ...) VN_PRINTF(1, 2);                 /* "post: TEXT" */
void object_post(vn_object *x, const char *fmt, ...) VN_PRINTF(2, 3);  /* "post NAME: TEXT" */
void object_warn(vn_object *x, const char *fmt, ...) VN_PRINTF(2, 3);  /* "warn NAME: TEXT" */
void object_error(vn_object *x, const char *fmt, ...) VN_PRINTF(2, 3); /* "error NAME: TEXT" */
void console_error(const char *fmt, ...) VN_PRINTF(1, 2);        /* "error: TEXT", no object */

VN_END_DECLS

#endif
