// support.cpp: shared fixtures of the store's tests.
#include "tests/storage/support.h"

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

// The flag is set before the calls, so a second fixture in the same process returns at once and
// the class is not registered twice.
void storage_setup() {
    static bool done = false;
    if (done) return;
    done = true;
    module_symbols();
    tabledata_classinit();
    module_intern_words();
}

namespace {
struct ScratchDir {
    std::string path;
    ScratchDir() {
        // mkdtemp writes the chosen name over the six X's, so this must be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/storage_test_XXXXXX";
        const char *made = mkdtemp(tmpl);
        if (!made) std::abort();
        path = made;
        vorn::path_set_default(path);
        vorn::path_add_search(path);
    }
    ~ScratchDir() {
        // With an error code remove_all reports a failure instead of throwing, which would end the
        // process if it left this destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};
}  // namespace

const std::string &scratch_dir() {
    // Made on the first call and destroyed at normal exit, so the search path is set up when a
    // test first asks for the folder.
    static ScratchDir dir;
    return dir.path;
}

std::string scratch_file(const std::string &name) { return scratch_dir() + "/" + name; }

void write_text_file(const std::string &name, const std::string &text) {
    std::ofstream out(scratch_file(name), std::ios::binary | std::ios::trunc);
    out << text;
}

bool file_exists(const std::string &name) { return fs::exists(scratch_file(name)); }

std::string read_text_file(const std::string &name) {
    std::ifstream in(scratch_file(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

ConsoleCapture::ConsoleCapture() {
    // The sink holds this object's address, so the destructor has to take the sink away before
    // lines is gone.
    vorn::console_set_sink([this](const vorn::ConsoleLine &l) { lines.push_back(l); });
}
ConsoleCapture::~ConsoleCapture() { vorn::console_set_sink({}); }
std::string ConsoleCapture::all() const {
    std::string s;
    for (const auto &l : lines) s += vorn::format_line(l) + "\n";
    return s;
}

namespace {
vn_class *s_listener_class;

vn_err listener_notify(Listener *x, vn_symbol *, vn_symbol *msg, vn_object *sender, void *) {
    // Other messages are answered with success but not counted.
    if (msg == module_symbols()->s_modified) {
        x->modified++;
        x->lastsender = sender;
    }
    return VN_ERR_NONE;
}
// Fills the class's constructor slot; listener_new allocates the object directly instead.
void *listener_create(vn_symbol *, long, vn_atom *) { return nullptr; }
}  // namespace

Listener *listener_new() {
    if (!s_listener_class) {
        s_listener_class = class_new("storagelistener", reinterpret_cast<vn_method>(&listener_create),
                                     nullptr, sizeof(Listener), nullptr, 0, VN_ARG_CANT, VN_ARG_END);
        class_addmethod(s_listener_class, module_method<listener_notify>(), "notify", VN_ARG_CANT,
                        VN_ARG_END);
    }
    auto *x = reinterpret_cast<Listener *>(object_alloc(s_listener_class));
    x->modified = 0;
    x->lastsender = nullptr;
    return x;
}

// Values go straight into the table, so no notification is sent; null means that no new store was
// made.
tabledata *store_with(const std::vector<int32_t> &values) {
    bool created = false;
    tabledata *x = tabledata_new(empty_symbol(), static_cast<int32_t>(values.size()), nullptr, &created);
    if (!x || !created) return nullptr;
    for (size_t i = 0; i < values.size(); i++) x->values[i] = values[i];
    return x;
}

std::vector<int32_t> store_values(const tabledata *x) {
    return std::vector<int32_t>(x->values, x->values + x->size);
}


FileSizeLimit::FileSizeLimit(unsigned long bytes) {
    rlimit old{};
    if (getrlimit(RLIMIT_FSIZE, &old) != 0) return;
    was_cur = old.rlim_cur;
    was_max = old.rlim_max;
    rlimit small = old;
    // The hard limit stays as it was, since a process without privileges could not raise it again
    // afterwards.
    small.rlim_cur = bytes;
    set = setrlimit(RLIMIT_FSIZE, &small) == 0;
}

FileSizeLimit::~FileSizeLimit() {
    // If the limit was never taken, was_cur and was_max may still be 0, and restoring them would
    // forbid writing any file data.
    if (!set) return;
    rlimit old{};
    old.rlim_cur = was_cur;
    old.rlim_max = was_max;
    setrlimit(RLIMIT_FSIZE, &old);
}
