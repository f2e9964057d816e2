// main.cpp: the vorn program. Sets up the host, loads modules, runs a script (or standard
// input) against a current patcher, and tears down in reverse order of setup.
#include "vorn/app/modules.h"
#include "vorn/app/script.h"

#include "vorn/patcher/hostboxes.h"
#include "vorn/patcher/patcher.h"
#include "vorn/patcher/presets.h"
#include "vorn/runtime/runtime.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Reads the options into local variables, runs one stream of commands through a vorn::Script, and
// makes the exit status from its error count and the failed module loads. A mistake in the options
// returns 2 before a script is opened or the host is set up. After that the order matters: the
// script's folder becomes the default path, the host and its modules come up, a new patcher is
// made current, the commands run, and presets go before patchers.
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

std::string cwd() {
    char buf[PATH_MAX];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

std::string absolute(const std::string &p) { return !p.empty() && p[0] == '/' ? p : cwd() + "/" + p; }

// absolute() always leaves a slash to find; for "/a.txt" it is at 0, and the folder is "/" rather
// than an empty name.
std::string folder_of(const std::string &file) {
    std::string abs = absolute(file);
    size_t slash = abs.rfind('/');
    return slash == 0 ? "/" : abs.substr(0, slash);
}

}  // namespace

int main(int argc, char **argv) {
    std::vector<std::string> paths, modules;
    std::string script, window;
    bool seeded = false;
    unsigned long seed = 0;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        // Takes the next word and steps i past it. At the end of the line it prints the mistake
        // and gives null, so the caller only has to return 2.
        auto value = [&](const char *opt) -> const char * {
            return i + 1 < argc ? argv[++i] : (usage_error("%s needs a value", opt), nullptr);
        };
        if (a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--path") {
            const char *v = value("--path");
            if (!v) return 2;
            paths.push_back(absolute(v));
        } else if (a == "--module") {
            const char *v = value("--module");
            if (!v) return 2;
            modules.push_back(v);
        } else if (a == "--seed") {
            const char *v = value("--seed");
            if (!v) return 2;
            char *end = nullptr;
            errno = 0;
            seed = std::strtoul(v, &end, 10);
            // strtoul accepts a minus sign and wraps the value round, hence the look at v[0].
            // errno catches what overflows unsigned long, the UINT32_MAX test what fits that but
            // not the 32-bit seed.
            if (!*v || *end || errno || seed > UINT32_MAX || v[0] == '-')
                return usage_error("--seed needs a whole number from 0 to 4294967295, not \"%s\"", v);
            seeded = true;
        } else if (a == "--window") {
            const char *v = value("--window");
            if (!v) return 2;
            window = v;
        } else if (a.size() > 1 && a[0] == '-') {
            return usage_error("unknown option %s", a.c_str());
        } else if (!script.empty()) {
            return usage_error("one script at a time (also given: %s)", a.c_str());
        } else {
            script = a;
        }
    }
    // Refused once the whole line is read, so a mistake in a later word is reported first, with
    // status 2.
    if (!window.empty()) {
        std::fprintf(stderr, "vorn: %s: windows are not available in this build\n", window.c_str());
        return 1;
    }

    std::FILE *in = stdin;
    if (!script.empty()) {
        in = std::fopen(script.c_str(), "r");
        if (!in) {
            std::fprintf(stderr, "vorn: cannot open %s: %s\n", script.c_str(), std::strerror(errno));
            return 1;
        }
    }

    vorn::Script run;
    run.folder = script.empty() ? cwd() : folder_of(script);
    vorn::path_set_default(run.folder);
    for (const std::string &p : paths) vorn::path_add_search(p);
    if (seeded) vorn::random_seed((uint32_t)seed);

    vorn::patcher_setup();
    vorn::hostboxes_setup();
    // A failed module does not stop the run; it only makes the exit status 1.
    int failures = vorn::modules_load(vorn::modules_find(modules));

    vorn::patcher_set_current(vorn::patcher_new());
    run.run_stream(in, script.empty() && isatty(0));
    if (in != stdin) std::fclose(in);

    vorn::presets_free();
    vorn::patcher_free_all();
    // Comes after the frees, so that work they defer is still run.
    vorn::run_deferred();
    std::fflush(stdout);
    return run.errors > 0 || failures > 0 ? 1 : 0;
}
