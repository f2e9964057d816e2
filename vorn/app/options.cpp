// options.cpp: the vorn program's command line and its usage text.
#include "vorn/app/options.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace vorn {
namespace {

const char kUsage[] =
    "usage: vorn [OPTIONS] [SCRIPT]\n"
    "Runs a vorn script, or the commands on standard input when no SCRIPT is given.\n"
    "\n"
    "  --path DIR      add DIR to the search path (repeatable)\n"
    "  --seed N        seed the random generator with N\n"
    "  --module FILE   load the module FILE (repeatable)\n"
    "  --window FILE   open the patcher FILE.vpat in a window\n"
    "  --help          show this text\n"
    "\n"
    "Modules: every *.vmod beside the vorn program, then in each folder of VORN_MODULE_PATH\n"
    "(separated by ':'), then each --module FILE.\n";

int usage_error(const char *fmt, const char *arg) {
    std::fprintf(stderr, "vorn: ");
    std::fprintf(stderr, fmt, arg);
    std::fprintf(stderr, "\n%s", kUsage);
    return 2;
}

std::string absolute(const std::string &p) { return !p.empty() && p[0] == '/' ? p : current_folder() + "/" + p; }

}  // namespace

std::string current_folder() {
    char buf[PATH_MAX];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

std::string folder_of(const std::string &file) {
    std::string abs = absolute(file);
    size_t slash = abs.rfind('/');
    return slash == 0 ? "/" : abs.substr(0, slash);
}

int options_parse(int argc, char **argv, Options *out) {
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        auto value = [&](const char *opt) -> const char * {
            return i + 1 < argc ? argv[++i] : (usage_error("%s needs a value", opt), nullptr);
        };
        if (a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--path") {
            const char *v = value("--path");
            if (!v) return 2;
            out->paths.push_back(absolute(v));
        } else if (a == "--module") {
            const char *v = value("--module");
            if (!v) return 2;
            out->modules.push_back(v);
        } else if (a == "--seed") {
            const char *v = value("--seed");
            if (!v) return 2;
            char *end = nullptr;
            errno = 0;
            unsigned long seed = std::strtoul(v, &end, 10);
            if (!*v || *end || errno || seed > UINT32_MAX || v[0] == '-')
                return usage_error("--seed needs a whole number from 0 to 4294967295, not \"%s\"", v);
            out->seed = (uint32_t)seed;
            out->seeded = true;
        } else if (a == "--window") {
            const char *v = value("--window");
            if (!v) return 2;
            out->window = v;
        } else if (a.size() > 1 && a[0] == '-') {
            return usage_error("unknown option %s", a.c_str());
        } else if (!out->script.empty()) {
            return usage_error("one script at a time (also given: %s)", a.c_str());
        } else {
            out->script = a;
        }
    }
    return -1;
}

}  // namespace vorn
