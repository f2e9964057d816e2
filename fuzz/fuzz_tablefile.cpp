// Arbitrary bytes as the table file of a named store: read or refused, the store stays
// consistent (its size matches its value array) and refusals leave it unchanged.
#include "fuzz/fuzz_common.h"
#include "storage/tabledata.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_setup();
    if (!fuzz_write_file("t.txt", data, size)) return 0;
    bool created = false;
    tabledata *t = tabledata_new(gensym(""), 16, nullptr, &created);
    if (!t) return 0;
    for (int i = 0; i < t->size; i++) t->values[i] = i * 7;
    std::vector<int32_t> before(t->values, t->values + t->size);
    vn_err err = tabledata_read(t, gensym("t.txt"), nullptr);
    if (sysmem_ptrsize(t->values) < long(t->size) * 4) __builtin_trap();
    if (err != VN_ERR_NONE &&
        (t->size != 16 || memcmp(before.data(), t->values, before.size() * 4) != 0))
        __builtin_trap();
    tabledata_release(t);
    return 0;
}
