/* vn.h: everything the Vorn host offers a module. A module includes this header and links
   against the host's API library; it exports one function, ext_main, which the host calls
   once after loading it. */
#ifndef VN_H
#define VN_H

#include "vn_types.h"
#include "vn_class.h"
#include "vn_object.h"
#include "vn_io.h"
#include "vn_sched.h"
#include "vn_memory.h"
#include "vn_dict.h"
#include "vn_binbuf.h"
#include "vn_files.h"
#include "vn_console.h"
#include "vn_misc.h"

VN_BEGIN_DECLS
/* The module's entry point, called once on the main thread before any of its objects exist. */
typedef void (*vn_ext_main)(void *reserved);
VN_END_DECLS

#endif
