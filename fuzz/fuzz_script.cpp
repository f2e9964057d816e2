// Arbitrary bytes as script lines, run one by one by the vorn program's script runner against
// a current patcher, with the module's table box at hand. Files stay in the scratch folder:
// a line whose atoms or text hold a name with '/' or starting with '.' is dropped before it
// runs (any atom may become a file name: save, open, dialog, and read or write sent to a
// box), and the folder `path` adds is always the same one, so that the search path stays short.
#include "fuzz/fuzz_vorn.h"

#include "vorn/app/escape.h"
#include "vorn/app/script.h"

#include <cstring>
#include <vector>

namespace {

bool unsafe_name(const std::string &s) { return s.find('/') != std::string::npos || (!s.empty() && s[0] == '.'); }

// The line as it may run, or false to drop it. Splits the command word as the runner does.
bool confine(std::string &line) {
    if (line.find('/') != std::string::npos) return false;
    std::string text = line;
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
    size_t s = text.find_first_not_of(" \t");
    if (s == std::string::npos) return true;
    size_t e = text.find_first_of(" \t", s);
    std::string command = text.substr(s, e == std::string::npos ? std::string::npos : e - s);
    std::string rest = e == std::string::npos ? "" : text.substr(e);
    if (command == "clipboard") {
        // Its quoted text is read with C escapes, which can spell a '/'.
        std::string out, why;
        return !vorn::c_unescape(rest, out, &why) || out.find('/') == std::string::npos;
    }
    std::vector<std::vector<vn_atom>> msgs;
    std::string why;
    if (!vorn::text_to_messages(rest, msgs, &why)) return true;  // refused by the runner too
    for (const auto &m : msgs)
        for (const vn_atom &a : m)
            if (a.a_type == VN_ATOM_SYM && a.a_w.w_sym && unsafe_name(a.a_w.w_sym->s_name)) return false;
    if (command == "path") line = "path sub";
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_vorn_setup();
    fuzz_clear_folder();
    fuzz_vorn_reset();
    vorn::Script run;
    run.folder = fuzz_folder();
    const char *p = reinterpret_cast<const char *>(data), *end = p + size;
    long lineno = 0;
    while (p < end) {
        const char *nl = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        const char *stop = nl ? nl + 1 : end;
        std::string line(p, size_t(stop - p));
        p = stop;
        ++lineno;
        if (confine(line)) run.run_line(line, lineno);
    }
    fuzz_vorn_reset();
    return 0;
}
