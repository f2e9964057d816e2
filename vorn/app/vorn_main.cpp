// vorn_main.cpp: the vorn program. Sets up the host, loads modules, runs a script (or standard
// input) against a current patcher, and tears down in reverse order of setup.
#include "vorn/app/modules.h"
#include "vorn/app/options.h"
#include "vorn/app/script.h"
#ifdef VORN_WINDOWS
#include "vorn/app/window/frontend.h"
#endif

#include "vorn/patcher/hostboxes.h"
#include "vorn/patcher/patcher.h"
#include "vorn/patcher/presets.h"
#include "vorn/runtime/runtime.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char **argv) {
    vorn::Options opt;
    if (int status = vorn::options_parse(argc, argv, &opt); status >= 0) return status;
#ifndef VORN_WINDOWS
    if (opt.window) {
        std::fprintf(stderr, "vorn: --window: this vorn was built without windows (no SDL2)\n");
        return 2;
    }
#endif

    const bool from_stdin = opt.script.empty() || opt.script == "-";
    // A patcher file opens in a window; anything else given is a script.
    const bool patcher_file = opt.window && !from_stdin && opt.script.size() > 5 &&
                              opt.script.compare(opt.script.size() - 5, 5, ".vpat") == 0;
    std::FILE *in = stdin;
    if (!from_stdin && !patcher_file) {
        in = std::fopen(opt.script.c_str(), "r");
        if (!in) {
            std::fprintf(stderr, "vorn: cannot open %s: %s\n", opt.script.c_str(), std::strerror(errno));
            return 1;
        }
        struct stat st;
        if (fstat(fileno(in), &st) == 0 && S_ISDIR(st.st_mode)) {  // it opens, but reads nothing
            std::fprintf(stderr, "vorn: %s is a folder, not a script\n", opt.script.c_str());
            std::fclose(in);
            return 2;
        }
    }

    vorn::Script run;
    run.folder = from_stdin ? vorn::current_folder() : vorn::folder_of(opt.script);
    if (!from_stdin) run.name = opt.script;
    run.echo = opt.echo;
    vorn::path_set_default(run.folder);
    for (const std::string &p : opt.paths) vorn::path_add_search(p);
    if (opt.seeded) vorn::random_seed(opt.seed);
    if (opt.memory_limit) vorn::mem_set_total_limit((long long)opt.memory_limit);
    if (opt.undo_limit) vorn::prefs_set_undo_limit((long long)opt.undo_limit);

    vorn::patcher_setup();
    vorn::hostboxes_setup();
    int failures = vorn::modules_load(vorn::modules_find(opt.modules));

    vorn::patcher_set_current(vorn::patcher_new());
    int status = -1;  // of a windowed run
#ifdef VORN_WINDOWS
    if (opt.window)
        status = vorn::windows_run(run, from_stdin || patcher_file ? nullptr : in,
                                   patcher_file ? opt.script : std::string());
#endif
    if (status < 0) {
        if (from_stdin && isatty(0)) run.run_prompt();
        else run.run_stream(in);
    }
    if (in != stdin) std::fclose(in);

    vorn::presets_free();
    vorn::patcher_free_all();
    vorn::run_deferred();
    std::fflush(stdout);
    if (status == 2) return 2;
    // Any error on the console fails the run as a script mistake does; warnings do not.
    bool failed = run.errors > 0 || failures > 0 || status == 1 || vorn::console_error_count() > 0;
    return failed ? 1 : 0;
}
