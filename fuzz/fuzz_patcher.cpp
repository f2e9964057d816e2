// Arbitrary bytes as a patcher file, opened as the open command opens it (table boxes made by
// the module), saved again and closed; what was saved opens again.
#include "fuzz_vorn.h"

#include "vorn/patcher/patcherfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_vorn_setup();
    fuzz_clear_folder();
    fuzz_vorn_reset();
    if (!fuzz_write_file("in.vpat", data, size)) return 0;
    const std::string dir = fuzz_folder();
    if (vorn::Patcher *p = vorn::patcher_open(dir + "/in.vpat", "in.vpat")) {
        vorn::patcher_set_current(p);
        vorn::run_deferred();
        if (vorn::patcher_save(p, dir + "/out.vpat", "out.vpat")) {
            vorn::Patcher *again = vorn::patcher_open(dir + "/out.vpat", "out.vpat");
            // A patcher the host saved itself is always a patcher file.
            if (!again) __builtin_trap();
            vorn::run_deferred();
            vorn::patcher_free(again);
        }
        vorn::patcher_free(p);
        vorn::patcher_set_current(nullptr);
    }
    fuzz_vorn_reset();
    return 0;
}
