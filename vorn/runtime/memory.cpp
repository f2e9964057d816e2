// memory.cpp: sysmem pointers and handles that know their sizes, with failure injection.
#include "vorn/runtime/internal.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace vorn {
namespace {

long g_attempts = 0;  // allocations attempted since start
long g_fail_at = 0;   // attempt number that fails; 0 for none
long g_live = 0;
long g_limit = 0;     // largest block in bytes; 0 for no limit
long long g_live_bytes = 0;  // in live pointers and handles
long long g_total = -1;      // most bytes live at once; -1 until first asked (physical memory)

// What the host may hold in blocks at once: the machine's physical memory unless a limit was
// given. A request beyond it fails as out-of-memory, with the caller's own error, instead of
// the system ending the program once the pages are touched.
long long total_limit() {
    if (g_total < 0) {
        long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGE_SIZE);
        g_total = pages > 0 && page > 0 ? (long long)pages * page : 0;
    }
    return g_total;
}

// Growth from which a cleared resize takes fresh zeroed memory (below, it clears in place).
constexpr long kZeroedGrowth = 1L << 20;

constexpr uint64_t kPtrMagic = 0x56504f494e544552ull;  // marks a live sysmem pointer
constexpr uint64_t kHandleMagic = 0x5648414e444c4521ull;

// Sits before each pointer's bytes; 16 bytes keeps the payload aligned for any atom.
struct PtrHeader {
    uint64_t magic;
    int64_t size;
};
struct HandleRec {
    char *data;  // first, so that the handle (char **) points at it
    uint64_t magic;
};

PtrHeader *header(void *p) { return reinterpret_cast<PtrHeader *>(static_cast<char *>(p) - sizeof(PtrHeader)); }

// Whether `grow` more bytes in a block of `size` would pass either limit.
bool too_big(long size, long long grow) {
    if (g_limit > 0 && size > g_limit) return true;
    long long total = total_limit();
    return total > 0 && grow > 0 && grow > total - g_live_bytes;
}

char *raw_new(long size, bool clear) {
    if (size < 0 || too_big(size, size)) return nullptr;
    if (!mem_take()) return nullptr;
    auto *h = static_cast<PtrHeader *>(clear ? std::calloc(1, sizeof(PtrHeader) + (size_t)size)
                                             : std::malloc(sizeof(PtrHeader) + (size_t)size));
    if (!h) return nullptr;
    h->magic = kPtrMagic;
    h->size = size;
    ++g_live;
    g_live_bytes += size;
    return reinterpret_cast<char *>(h + 1);
}

// Resizes without touching the live count; null (old block intact) on failure.
char *raw_resize(void *p, long size, bool clear) {
    if (size < 0) return nullptr;
    PtrHeader *h = header(p);
    if (h->magic != kPtrMagic) return nullptr;
    long old = (long)h->size;
    if (too_big(size, (long long)size - old)) return nullptr;
    if (!mem_take()) return nullptr;
    // A block that grows by more than it holds, with the new bytes cleared, moves into one
    // that the system hands out zeroed: its pages are taken when first written, where clearing
    // them in place would take every one at once. Copying the old bytes costs less than
    // clearing the new ones would.
    if (clear && size - old > old && size - old >= kZeroedGrowth) {
        auto *n = static_cast<PtrHeader *>(std::calloc(1, sizeof(PtrHeader) + (size_t)size));
        if (!n) return nullptr;
        std::memcpy(n, h, sizeof(PtrHeader) + (size_t)old);
        std::free(h);
        n->size = size;
        g_live_bytes += (long long)size - old;
        return reinterpret_cast<char *>(n + 1);
    }
    auto *n = static_cast<PtrHeader *>(std::realloc(h, sizeof(PtrHeader) + (size_t)size));
    if (!n) return nullptr;
    n->size = size;
    g_live_bytes += (long long)size - old;
    char *data = reinterpret_cast<char *>(n + 1);
    if (clear && size > old) std::memset(data + old, 0, (size_t)(size - old));
    return data;
}

void raw_free(void *p) {
    PtrHeader *h = header(p);
    if (h->magic != kPtrMagic) return;  // not ours, or freed already: leave it
    h->magic = 0;
    --g_live;
    g_live_bytes -= h->size;
    std::free(h);
}

}  // namespace

bool mem_take() {
    ++g_attempts;
    if (g_fail_at > 0 && g_attempts == g_fail_at) {
        g_fail_at = 0;
        return false;
    }
    return true;
}

bool mem_take_bytes(long long bytes) {
    long long total = total_limit();
    if (bytes < 0 || (total > 0 && bytes > total - g_live_bytes)) return false;
    g_live_bytes += bytes;
    return true;
}
void mem_give_bytes(long long bytes) { g_live_bytes -= bytes; }
long long mem_room() {
    long long total = total_limit();
    return total > 0 ? std::max(0LL, total - g_live_bytes) : LLONG_MAX;
}

void mem_set_limit(long bytes) { g_limit = bytes > 0 ? bytes : 0; }
long long mem_total_limit() { return total_limit(); }
void mem_set_total_limit(long long bytes) { g_total = bytes > 0 ? bytes : -1; }
long long mem_live_bytes() { return g_live_bytes; }
void mem_fail_nth(long n) { g_fail_at = n > 0 ? g_attempts + n : 0; }
long mem_allocation_count() { return g_attempts; }
long mem_live_blocks() { return g_live; }

}  // namespace vorn

using namespace vorn;

extern "C" {

VN_EXPORT char *sysmem_newptr(long size) { return raw_new(size, false); }
VN_EXPORT char *sysmem_newptrclear(long size) { return raw_new(size, true); }

VN_EXPORT char *sysmem_resizeptr(void *p, long size) {
    return p ? raw_resize(p, size, false) : raw_new(size, false);
}
VN_EXPORT char *sysmem_resizeptrclear(void *p, long size) {
    return p ? raw_resize(p, size, true) : raw_new(size, true);
}

VN_EXPORT long sysmem_ptrsize(void *p) {
    if (!p) return 0;
    PtrHeader *h = header(p);
    return h->magic == kPtrMagic ? (long)h->size : 0;
}

VN_EXPORT void sysmem_freeptr(void *p) {
    if (p) raw_free(p);
}

VN_EXPORT void sysmem_copyptr(const void *src, void *dst, long bytes) {
    if (src && dst && bytes > 0) std::memmove(dst, src, (size_t)bytes);
}

static vn_handle handle_new(long size, bool clear) {
    if (size < 0) return nullptr;
    if (!mem_take()) return nullptr;
    auto *rec = static_cast<HandleRec *>(std::malloc(sizeof(HandleRec)));
    if (!rec) return nullptr;
    // The block lives in a sysmem pointer so that its size is known; counted as the handle.
    rec->data = raw_new(size, clear);
    if (!rec->data) {
        std::free(rec);
        return nullptr;
    }
    rec->magic = kHandleMagic;  // the block's count stands for the handle
    return &rec->data;
}

static HandleRec *handle_rec(vn_handle h) {
    auto *rec = reinterpret_cast<HandleRec *>(h);
    return rec && rec->magic == kHandleMagic ? rec : nullptr;
}

VN_EXPORT vn_handle sysmem_newhandle(long size) { return handle_new(size, false); }
VN_EXPORT vn_handle sysmem_newhandleclear(long size) { return handle_new(size, true); }

VN_EXPORT vn_err sysmem_resizehandle(vn_handle h, long size) {
    HandleRec *rec = handle_rec(h);
    if (!rec) return VN_ERR_INVALID_PTR;
    if (size < 0) return VN_ERR_BAD_ARG;
    char *n = raw_resize(rec->data, size, false);
    if (!n) return VN_ERR_OUT_OF_MEM;
    rec->data = n;
    return VN_ERR_NONE;
}

VN_EXPORT long sysmem_handlesize(vn_handle h) {
    HandleRec *rec = handle_rec(h);
    return rec ? sysmem_ptrsize(rec->data) : 0;
}

VN_EXPORT void sysmem_freehandle(vn_handle h) {
    HandleRec *rec = handle_rec(h);
    if (!rec) return;
    raw_free(rec->data);
    rec->magic = 0;
    std::free(rec);
}

}  // extern "C"
