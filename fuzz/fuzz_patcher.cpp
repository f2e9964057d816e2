// Arbitrary bytes as a patcher file, opened as the open command opens it (table boxes made by
// the module), saved again and closed. What the host saved always opens again, and after one
// more round saves to the same text: a difference is something a save lost or an open misread.
#include "fuzz/fuzz_vorn.h"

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
    // The first reopening may still settle a value (a table created with one value resizes to
    // two when its saved size is set again); from there on the text must stay the same.
    for (int round = 0; saved && round < 2; round++) {
        const std::string from = dir + (round ? "/again.vpat" : "/out.vpat");
        const std::string to = dir + (round ? "/third.vpat" : "/again.vpat");
        vorn::Patcher *again = vorn::patcher_open(from, "saved.vpat");
        if (!again) __builtin_trap();
        vorn::patcher_set_current(again);
        vorn::run_deferred();
        saved = vorn::patcher_save(again, to, "saved.vpat");
        vorn::patcher_free(again);
        vorn::patcher_set_current(nullptr);
        vorn::run_deferred();
        if (saved && round == 1 && slurp(from) != slurp(to)) __builtin_trap();
    }
    fuzz_vorn_reset();
    return 0;
}
