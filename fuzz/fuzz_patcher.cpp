// Arbitrary bytes as a patcher file, opened as the open command opens it (table boxes made by
// the module), saved again and closed. What the host saved opens again, whole, and saves to
// the same text: a difference is something the first save lost or the second open misread.
#include "fuzz_vorn.h"

#include "vorn/patcher/patcherfile.h"

#include <fstream>
#include <sstream>

namespace {

std::string slurp(const std::string &file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_vorn_setup();
    fuzz_clear_folder();
    fuzz_vorn_reset();
    if (!fuzz_write_file("in.vpat", data, size)) return 0;
    const std::string dir = fuzz_folder();
    vorn::Patcher *p = vorn::patcher_open(dir + "/in.vpat", "in.vpat");
    if (!p) return 0;
    vorn::patcher_set_current(p);
    vorn::run_deferred();
    bool saved = vorn::patcher_save(p, dir + "/out.vpat", "out.vpat");
    vorn::patcher_free(p);
    vorn::patcher_set_current(nullptr);
    vorn::run_deferred();
    if (saved) {
        vorn::Patcher *again = vorn::patcher_open(dir + "/out.vpat", "out.vpat");
        if (!again) __builtin_trap();
        vorn::patcher_set_current(again);
        vorn::run_deferred();
        if (vorn::patcher_save(again, dir + "/again.vpat", "again.vpat") &&
            slurp(dir + "/out.vpat") != slurp(dir + "/again.vpat"))
            __builtin_trap();
    }
    fuzz_vorn_reset();
    return 0;
}
