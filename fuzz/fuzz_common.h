// Shared setup of the fuzz harnesses: the module loaded into the host once, a scratch folder
// as the only place files can be read from or written to, and a silent console.
#pragma once

#include "module/main.h"
#include "vorn/runtime/runtime.h"

#include <stdlib.h>
#include <string>

inline const std::string &fuzz_folder() {
    static std::string folder = [] {
        char tmpl[] = "/tmp/vorn-fuzz-XXXXXX";
        const char *d = mkdtemp(tmpl);
        return std::string(d ? d : "/tmp");
    }();
    return folder;
}

inline void fuzz_setup() {
    static bool done = false;
    if (done) return;
    done = true;
    grafel_main(nullptr);
    vorn::path_set_default(fuzz_folder());
    vorn::console_set_sink([](const vorn::ConsoleLine &) {});
}

// Reads the input a little at a time; past the end everything reads as 0.
struct fuzz_reader {
    const uint8_t *p;
    size_t n;
    bool empty() const { return n == 0; }
    uint8_t byte() {
        if (!n) return 0;
        n--;
        return *p++;
    }
    uint64_t bytes(int k) {
        uint64_t v = 0;
        for (int i = 0; i < k; i++) v = (v << 8) | byte();
        return v;
    }
};

// Writes the bytes to NAME in the scratch folder.
inline bool fuzz_write_file(const char *name, const uint8_t *data, size_t size) {
    std::string path = fuzz_folder() + "/" + name;
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(data, 1, size, f) == size;
    return fclose(f) == 0 && ok;
}
