// cliptext.h: the editor's clipboard text. Copy writes each selected value in decimal followed
// by one separator, a line feed after every table index ending in 9 and a space otherwise; paste
// reads the decimal numbers at the starts of the words of any text.
#pragma once

#include "host/vn.h"

#include <cstdint>

// The text of values[start, end) as copy writes it, in a new handle of exactly the text's
// length (no terminating zero); indexes past `size` are not written. The caller owns the handle
// and frees it with sysmem_freehandle. Null when memory runs out.
vn_handle cliptext_format(const int32_t *values, int32_t size, int32_t start, int32_t end,
                          long *length);

// The numbers of the text's words, in order, in a new handle of int32 values; *count says how
// many. Words end at the host's white space; a word longer than 79 characters is read in pieces
// of 79; a piece gives the value of the sign and digits at its start (kept within 32 bits) or
// nothing. The caller owns the handle (sysmem_freehandle). Null when memory runs out.
vn_handle cliptext_parse(const char *text, long length, long *count);
