/* vn_files.h: folders, the search path, file dialogs, file usage and whole files of bytes.
   Name buffers hold VN_MAX_PATH_CHARS bytes; a call leaves there the file's own name without
   its folder and gives the folder as a path id. */
#ifndef VN_FILES_H
#define VN_FILES_H

#include "host/vn_types.h"

VN_BEGIN_DECLS

/* The default folder: that of the script or patcher being run. */
vn_pathid path_getdefault(void);
/* Writes folder/name into out (VN_MAX_PATH_CHARS bytes). VN_ERR_BAD_ARG when it does not fit
   or the path is unknown. */
vn_err path_topathname(vn_pathid path, const char *name, char *out);
/* Splits a file name, absolute or relative to the default folder, into its folder's path id
   (*path) and its bare name (filename, VN_MAX_PATH_CHARS bytes). Neither need exist yet.
   VN_ERR_BAD_ARG when the name has no bare part, does not fit, or its folder can get no id;
   filename and *path are unchanged then. [main] */
vn_err path_frompathname(const char *name, vn_pathid *path, char *filename);
/* Finds a file by name (absolute, or relative to each folder of the search path in order).
   On success: 0, the bare name left in name, its folder in *path and its type in *type
   (VN_FILETYPE_BINARY for a binary message file, else VN_FILETYPE_TEXT). typelist, when
   numtypes > 0, limits the types accepted. Non-zero when nothing is found, name unchanged:
   VN_ERR_NOT_REGULAR when the name is taken only by what is no regular file (a folder, a
   device, a pipe), else VN_ERR_NOT_FOUND. */
vn_err locatefile_extended(char *name, vn_pathid *path, vn_fourcc *type, const vn_fourcc *typelist,
                           short numtypes);
/* Asks the user for a file to open. 0 when one was chosen (name, *path, *type filled as
   locatefile_extended does); non-zero when cancelled. */
vn_err open_dialog(char *name, vn_pathid *path, vn_fourcc *type, const vn_fourcc *typelist,
                   short numtypes);
/* Asks the user for a file to save, name holding a suggestion. 0 with the chosen bare name,
   folder and type (the first of typelist); non-zero when cancelled. */
vn_err saveasdialog_extended(char *name, vn_pathid *path, vn_fourcc *type,
                             const vn_fourcc *typelist, short numtypes);
/* Asks the user to choose one of count choices (the labels, copied before the call returns),
   with text as the question; the choice numbered preselect (from 1) is the default. The call
   does not wait: once the user chooses choice K, x is sent the message sel with argv[0, argc)
   and then K as an integer, as object_method_typed sends it; nothing is sent when the user
   cancels, nor when x has been freed meanwhile. Where no one can be asked (a run without
   windows), the next queued dialog answer chooses when it is a number or a cancel, else the
   default is taken. 0 when asked (or answered), VN_ERR_CANCELLED when cancelled at once,
   VN_ERR_BAD_ARG for no choices or no message. [main] */
vn_err choice_dialog(vn_object *x, const char *text, long count, const char *const *choices,
                     long preselect, vn_symbol *sel, long argc, const vn_atom *argv);
/* Reports a file an object depends on to the host's collector (the `fileusage` method's
   argument). The name is copied before the call returns. */
void fileusage_addfile(void *collector, long flags, const char *name, vn_pathid path);

/* ** whole files of bytes */

/* Reads the whole file (name in the folder of path, or absolute) into a new block holding its
   *size bytes and then one zero byte. The caller owns *data and frees it with sysmem_freeptr.
   Refused as binbuf_read refuses a file: VN_ERR_NOT_FOUND when there is none,
   VN_ERR_NOT_REGULAR for anything but a regular file (a pipe is not waited on),
   VN_ERR_TOO_LARGE for a file over 1 GiB, VN_ERR_IO for a failed read, VN_ERR_OUT_OF_MEM;
   *data null and *size 0 then. [main] */
vn_err sysfile_readbytes(const char *name, vn_pathid path, char **data, long *size);
/* Reads the first bytes of the file, at most capacity of them, into buf (the caller's, not
   terminated); *size gets the count read, fewer than capacity only at the file's end. Refused
   as sysfile_readbytes refuses a file (except for its size), *size 0 then. [main] */
vn_err sysfile_readstart(const char *name, vn_pathid path, char *buf, long capacity, long *size);
/* A file's writer, handed to its producer: takes count bytes (copied before the call returns)
   and answers 0, or an errno value when they could not be written. */
typedef int (*vn_file_put)(void *putctx, const char *bytes, long count);
/* Produces a file's whole content, from its start, through put; answers 0, or non-zero (the
   put's answer, or an errno value of its own) to abandon the write. The host may call it more
   than once for one write, each time from the start. */
typedef int (*vn_file_producer)(void *ctx, vn_file_put put, void *putctx);
/* Writes the content that produce gives as the whole file (name in the folder of path, or
   absolute), atomically, as binbuf_write writes: the old file stays whole when the write fails
   or is abandoned, and the reason goes to the console. VN_ERR_BAD_ARG for a name that cannot
   be formed, VN_ERR_IO when the write failed. [main] */
vn_err sysfile_writeatomic(const char *name, vn_pathid path, vn_file_producer produce, void *ctx);

VN_END_DECLS

#endif
