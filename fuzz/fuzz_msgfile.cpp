// Arbitrary bytes as a message file, in either form: the reader refuses or reads, and what
// it reads converts (or refuses to convert) into a table handle.
#include "fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_setup();
    if (!fuzz_write_file("m.txt", data, size)) return 0;
    vn_binbuf *b = binbuf_new();
    if (!b) return 0;
    for (short binary = 0; binary < 2; binary++) {
        if (binbuf_read(b, "m.txt", path_getdefault(), binary) != VN_ERR_NONE) continue;
        vn_handle h = nullptr;
        long count = 0;
        if (binbuf_gethandle(b, common_symbols_gettable()->s_table, &h, &count) == VN_ERR_NONE) {
            if (h && count > sysmem_handlesize(h) / 4) __builtin_trap();
            sysmem_freehandle(h);
        }
        // What was read writes back out.
        binbuf_write(b, "m-out.txt", path_getdefault(), 0);
    }
    object_free(b);
    return 0;
}
