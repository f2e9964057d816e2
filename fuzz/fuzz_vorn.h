// Shared setup of the harnesses that run the vorn program's own code (patcher files, the
// script runner): the host's patcher and box classes, then the module, as the program sets
// them up; a scratch folder emptied before each input; the program's own output silenced.
#pragma once

#include "fuzz/fuzz_common.h"

#include "vorn/patcher/hostboxes.h"
#include "vorn/patcher/patcher.h"
#include "vorn/patcher/presets.h"
#include "vorn/patcher/clipboard.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <unistd.h>

// Tables as large as the input asks for would only measure the machine: past this size an
// allocation fails as when memory runs out, which is a path worth fuzzing in its own right.
constexpr long kFuzzBlockLimit = 64L << 20;

// Removes what earlier inputs left in the scratch folder, so that each input starts alike.
inline void fuzz_clear_folder() {
    const std::string &dir = fuzz_folder();
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") unlink((dir + "/" + n).c_str());
        }
        closedir(d);
    }
}

inline void fuzz_vorn_setup() {
    static bool done = false;
    if (done) return;
    done = true;
    vorn::patcher_setup();
    vorn::hostboxes_setup();
    fuzz_setup();
    vorn::run_deferred();
    vorn::mem_set_limit(kFuzzBlockLimit);
    std::atexit([] {
        fuzz_clear_folder();
        rmdir(fuzz_folder().c_str());
    });
    // Printers and script errors write to standard output and error through stdio; the
    // fuzzer and the sanitizers keep the real stream (their own copy and descriptor 2).
    if (!std::getenv("VORN_FUZZ_VERBOSE")) {
        if (!std::freopen("/dev/null", "w", stdout)) std::abort();
        if (std::FILE *null = std::fopen("/dev/null", "w")) stderr = null;
    }
}

// Frees every patcher and what the run left queued, and opens a new empty current patcher.
inline void fuzz_vorn_reset() {
    vorn::presets_free();
    vorn::patcher_free_all();
    vorn::run_deferred();
    vorn::dialog_clear();
    vorn::clipboard_set_text("");
    vorn::random_seed(1);
    vorn::patcher_set_current(vorn::patcher_new());
}
