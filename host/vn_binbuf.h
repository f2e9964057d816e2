/* vn_binbuf.h: message buffers, a list of messages of atoms, and the host's message files.
   Text form: atoms separated by white space, each message ended by ';'. Binary form: a magic
   header of the host's, then typed atoms. Readers recognise the form by content. */
#ifndef VN_BINBUF_H
#define VN_BINBUF_H

#include "host/vn_types.h"

VN_BEGIN_DECLS

/* An empty buffer; the caller owns it and frees it with object_free. Null when memory runs out. */
vn_binbuf *binbuf_new(void);
/* Replaces the content by one message: s first when not null, then the atoms (copied). */
vn_err binbuf_set(vn_binbuf *b, vn_symbol *s, long argc, vn_atom *argv);
/* Appends one message: s first when not null, then the atoms (copied). */
vn_err binbuf_insert(vn_binbuf *b, vn_symbol *s, long argc, vn_atom *argv);
/* Appends count integer atoms, read from the handle's 32-bit integers, to the last message
   (a new one when the buffer is empty). The handle may also be the address of a sysmem
   pointer (its size is the pointer's). VN_ERR_BAD_ARG when the handle holds fewer values. */
vn_err binbuf_inshandle(vn_binbuf *b, vn_handle h, long count);
/* Reads a message file (name in the folder of path; binary != 0 when the caller knows it is
   binary, but either form is accepted) into the buffer, replacing its content. Non-zero on
   failure (missing, unreadable, malformed or oversized), with the buffer unchanged. */
vn_err binbuf_read(vn_binbuf *b, const char *name, vn_pathid path, short binary);
/* Writes the buffer as a message file, in text form unless binary != 0, atomically: the old
   file stays whole when the write fails, and the reason goes to the console. Non-zero then. */
vn_err binbuf_write(vn_binbuf *b, const char *name, vn_pathid path, short binary);
/* Converts a buffer whose first message is the keyword followed by numbers into a handle of
   32-bit integers, each value read as atom_getlong reads it and taken in its low 32 bits:
   *h and *count get the values after the keyword. The caller owns *h and frees it with
   sysmem_freehandle; with no values *h is null and *count 0. Non-zero (VN_ERR_FORMAT) when the
   first atom is not the keyword or a value is not a number; VN_ERR_OUT_OF_MEM. */
vn_err binbuf_gethandle(vn_binbuf *b, vn_symbol *keyword, vn_handle *h, long *count);
/* The number of messages. */
long binbuf_getmessagecount(vn_binbuf *b);
/* Message i's atoms, borrowed, valid until the buffer changes. VN_ERR_BAD_ARG for no such
   message. */
vn_err binbuf_getmessage(vn_binbuf *b, long i, long *argc, vn_atom **argv);

VN_END_DECLS

#endif
