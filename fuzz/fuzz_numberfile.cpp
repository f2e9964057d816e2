// Arbitrary bytes as a plain-number file, imported whole or by a column that the first byte
// chooses: the store stays consistent, a refused import leaves it unchanged, and what was
// imported exports and imports again to the same values.
#include "fuzz/fuzz_common.h"
#include "storage/numberfile.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_setup();
    if (size < 1) return 0;
    const long column = data[0] % 5;  // 0: every number
    if (!fuzz_write_file("n.txt", data + 1, size - 1)) return 0;
    bool created = false;
    tabledata *t = tabledata_new(gensym(""), 16, nullptr, &created);
    if (!t) return 0;
    for (int i = 0; i < t->size; i++) t->values[i] = i * 7;
    std::vector<int32_t> before(t->values, t->values + t->size);
    vn_err err = tabledata_import(t, gensym("n.txt"), column, nullptr);
    if (sysmem_ptrsize(t->values) < long(t->size) * 4) __builtin_trap();
    if (err != VN_ERR_NONE &&
        (t->size != 16 || memcmp(before.data(), t->values, before.size() * 4) != 0))
        __builtin_trap();
    if (err == VN_ERR_NONE) {
        const bool csv = column != 0;
        std::vector<int32_t> got(t->values, t->values + t->size);
        if (tabledata_export(t, "n-out.txt", path_getdefault(), csv, nullptr) == VN_ERR_NONE) {
            for (int i = 0; i < t->size; i++) t->values[i] = ~t->values[i];
            if (tabledata_import(t, gensym("n-out.txt"), csv ? 2 : 0, nullptr) != VN_ERR_NONE)
                __builtin_trap();
            if (std::vector<int32_t>(t->values, t->values + t->size) != got) __builtin_trap();
        }
    }
    tabledata_release(t);
    return 0;
}
