/* vn_window.h: what a window offers the object that owns it: menu commands with their
   enablers and check marks, the host's save commands, and the clipboard. */
#ifndef VN_WINDOW_H
#define VN_WINDOW_H

#include "host/vn_types.h"

VN_BEGIN_DECLS

/* ** menu commands
   Commands belong to the class of a window's command owner (the patcher view's
   s_commandtarget attribute). The host asks for a command's state through the owner's
   "updatecommand" when it has one, else through the enabler itself; it runs a command only
   when the state is 1. */

/* fn runs the command and answers a code of its own; enabler answers 1 when the command is
   available, 0 when not, and may set the command's check mark with jmenu_command_setstate. */
typedef long (*vn_command_fn)(vn_object *x, vn_symbol *command);
typedef long (*vn_enabler_fn)(vn_object *x, vn_symbol *command);
/* Adds a command to the class; a second command of the same name replaces the first. flags
   is kept (0). VN_ERR_BAD_ARG for a null class, function or name. [main] */
vn_err class_addcommand(vn_class *c, vn_command_fn fn, vn_enabler_fn enabler, long flags,
                        const char *name);

/* The owner's optional query "updatecommand" (VN_ARG_CANT), called by the host with a cell
   holding 0. It passes its arguments on to object_commandenabled and answers what that
   answers. [main] */
typedef vn_err (*vn_updatecommand_fn)(vn_object *owner, vn_symbol *command, long *enabled);

/* Runs the command's enabler and stores its answer in *enabled (left as it was when the
   command has no enabler). VN_ERR_NOT_FOUND when the owner's class has no such command.
   [main] */
vn_err object_commandenabled(vn_object *owner, vn_symbol *command, long *enabled);
/* Sets the command's check mark (non-zero: checked); kept per owner and command, 0 until
   set. Called from enablers. [main] */
void jmenu_command_setstate(vn_object *owner, vn_symbol *command, long checked);

/* ** saving: the commands "windsave" and "windsaveas" are also the host's. After the owner's
   own command function, "windsaveas" asks for a file with the save dialog, offering the types
   and extension the owner gives through its VN_ARG_CANT methods "gettypelist" and "getdefext",
   and hands the answer to its "saveto". "windsave" saves to the file of the window's last
   save, or asks as "windsaveas" does. */
#define VN_DEFEXT_MAX 32

/* "getdeftype": writes the type of file the owner saves by default into *type. [main] */
typedef void (*vn_getdeftype_fn)(vn_object *owner, vn_fourcc *type);
/* "gettypelist": the file types to offer; the caller owns *types and frees it with
   sysmem_freeptr. [main] */
typedef void (*vn_gettypelist_fn)(vn_object *owner, short *count, vn_fourcc **types);
/* "getdefext": writes the default extension into ext, which holds VN_DEFEXT_MAX bytes. [main] */
typedef vn_err (*vn_getdefext_fn)(vn_object *owner, char *ext);
/* "saveto": saves to the file the user chose; the name is borrowed for the call. [main] */
typedef vn_err (*vn_saveto_fn)(vn_object *owner, const char *name, vn_pathid path);

/* ** the clipboard: an object of the class s_clipboard in "nobox", made for each use with
   object_new_imp(nobox, s_clipboard, s_nothing, 0, NULL) and freed with object_free.
   Its VN_ARG_CANT methods are s_setdata, s_gettext and s_hastext. */
#define VN_CLIPBOARD_TEXT 1

/* s_setdata: puts text of kind VN_CLIPBOARD_TEXT on the clipboard; the text (length bytes,
   no NUL needed) is copied before the call returns. [main] */
typedef vn_err (*vn_clipboard_setdata_fn)(vn_object *cb, long length, long kind, const char *text);
/* s_gettext: resizes h to the text and a NUL; leaves h empty (size 0) when there is no text;
   VN_ERR_OUT_OF_MEM leaves h as it was. The caller owns h. [main] */
typedef vn_err (*vn_clipboard_gettext_fn)(vn_object *cb, vn_handle h, long kind);
/* s_hastext: 0 when there is text to paste, non-zero when not. [main] */
typedef long (*vn_clipboard_hastext_fn)(vn_object *cb);

VN_END_DECLS

#endif
