/* vn.h: everything the Vorn host offers a module. A module includes this header and links
   against the host's API library; it exports one function, ext_main, which the host calls
   once after loading it. */
#ifndef VN_H
#define VN_H

#include "host/vn_types.h"
#include "host/vn_class.h"
#include "host/vn_object.h"
#include "host/vn_io.h"
#include "host/vn_sched.h"
#include "host/vn_memory.h"
#include "host/vn_dict.h"
#include "host/vn_binbuf.h"
#include "host/vn_files.h"
#include "host/vn_console.h"
#include "host/vn_misc.h"
#include "host/vn_box.h"
#include "host/vn_window.h"
#include "host/vn_graphics.h"

VN_BEGIN_DECLS
/* The module's entry point, called once on the main thread before any of its objects exist. */
typedef void (*vn_ext_main)(void *reserved);
VN_END_DECLS

#endif
