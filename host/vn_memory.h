/* vn_memory.h: the host allocator. The host knows the size of every block it hands out.
   Every allocation can fail (null or non-zero); the caller's data stays as it was. */
#ifndef VN_MEMORY_H
#define VN_MEMORY_H

#include "host/vn_types.h"

VN_BEGIN_DECLS

/* Pointers. The caller owns each block and frees it with sysmem_freeptr. A size below 0 fails. */
char *sysmem_newptr(long size);
char *sysmem_newptrclear(long size);
/* Resizes, keeping the old bytes up to the smaller size; null on failure, and the old block
   stays valid and unchanged. A null block allocates. */
char *sysmem_resizeptr(void *p, long size);
/* The same, zeroing the bytes added. */
char *sysmem_resizeptrclear(void *p, long size);
long sysmem_ptrsize(void *p);
void sysmem_freeptr(void *p); /* null is ignored */
void sysmem_copyptr(const void *src, void *dst, long bytes);

/* Handles. The caller owns each handle and frees it with sysmem_freehandle. */
vn_handle sysmem_newhandle(long size);
vn_handle sysmem_newhandleclear(long size);
/* Non-zero on failure (VN_ERR_OUT_OF_MEM), and the handle keeps its old block. */
vn_err sysmem_resizehandle(vn_handle h, long size);
long sysmem_handlesize(vn_handle h);
void sysmem_freehandle(vn_handle h); /* null is ignored */

VN_END_DECLS

#endif
