/* vn_files.h: folders, the search path, file dialogs and file usage.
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
   numtypes > 0, limits the types accepted. Non-zero when nothing is found; name unchanged. */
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
/* Reports a file an object depends on to the host's collector (the `fileusage` method's
   argument). The name is copied before the call returns. */
void fileusage_addfile(void *collector, long flags, const char *name, vn_pathid path);

VN_END_DECLS

#endif
