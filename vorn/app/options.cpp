// options.cpp: the vorn program's command line and its usage text. Options take the usual
// forms: -h, --help, --NAME VALUE and --NAME=VALUE, and "-" for standard input.
#include "vorn/app/options.h"

#include "vorn/app/script.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#ifndef VORN_VERSION
// Turns the words of the command line into an Options that the caller owns. options_parse answers
// -1 when the program should go on, 0 when the help or version was printed, and 2 after a mistake,
// which usage_error has by then reported. It goes through the words once, left to right, and stops
// at the first mistake, --help or --version, so later words are not looked at. What earlier words
// set stays in the Options even then.
#define VORN_VERSION "0.0.0"
#endif

namespace vorn {
namespace {

const char kUsage[] =
    "usage: vorn [OPTIONS] [SCRIPT | -]\n"
    "       vorn --window [OPTIONS] [SCRIPT | FILE.vpat]\n"
    "Runs a vorn script, one command a line; with no SCRIPT, or -, the commands on standard\n"
    "input (at a terminal, a prompt that edits lines and keeps a history).\n";

const char kOptions[] =
    "options:\n"
    "  -h, --help            show this text and exit\n"
    "  --version             show the version and exit\n"
    "  --echo                print each command, after \"> \", before its output\n"
    "  --path DIR            add DIR to the search path (repeatable)\n"
    "  --seed N              seed the random generator with N (0 to 4294967295); without it\n"
    "                        the seed is fixed, so random choices repeat from run to run\n"
    "  --memory-limit SIZE   refuse allocations that would take live memory beyond SIZE\n"
    "                        bytes (K, M, G for 1024, 1024^2, 1024^3; default: the machine's\n"
    "                        physical memory)\n"
    "  --undo-limit SIZE     let each table view's undo history keep up to SIZE bytes of\n"
    "                        values, in memory (K, M, G as above; default: a quarter of\n"
    "                        the memory limit); a larger edit cannot be undone\n"
    "  --module FILE         load the module FILE (repeatable)\n"
    "  --window              show every patcher in a window until the last one closes; SCRIPT\n"
    "                        may be a patcher FILE.vpat; commands on standard input run\n"
    "                        between frames\n"
    "Values also go as --NAME=VALUE.\n"
    "\n"
    "Modules: every *.vmod beside the vorn program and in its module folder, then in each\n"
    "folder of VORN_MODULE_PATH (separated by ':'), then each --module FILE.\n"
    "\n"
    "Output: what the commands print and the console's posts go to standard output; errors\n"
    "and warnings (error NAME: TEXT, warn NAME: TEXT) and script mistakes (FILE:LINE: TEXT,\n"
    "stdin:LINE: TEXT for standard input) to standard error, in the order they happen. The run\n"
    "always goes on to its end. Exit status 1: an error or a script mistake happened\n"
    "(warnings alone do not count); 2: a mistake on the command line.\n";

void full_usage(std::FILE *out) {
    std::fputs(kUsage, out);
    std::fputs("\n", out);
    std::fputs(kOptions, out);
    std::fputs("\n", out);
    commands_help(out);
}

// A mistake on the command line: what it was, and one line of usage that points to --help
// (the whole text would bury the reason).
int usage_error(const char *fmt, const char *arg) {
    std::fprintf(stderr, "vorn: ");
    // fmt must hold exactly one %s, which takes arg.
    std::fprintf(stderr, fmt, arg);
    std::fprintf(stderr, "\n");
    std::fputs("usage: vorn [OPTIONS] [SCRIPT | FILE.vpat]; see vorn --help\n", stderr);
    return 2;
}

std::string absolute(const std::string &p) { return !p.empty() && p[0] == '/' ? p : current_folder() + "/" + p; }

// A whole number from 0 to max, with an optional K, M or G (powers of 1024) when scaled.
bool whole_number(const char *v, uint64_t max, bool scaled, uint64_t *out) {
    // strtoull would skip leading spaces and take a sign, wrapping "-1" to a huge number, so the
    // first character must be a digit.
    if (!*v || *v < '0' || *v > '9') return false;
    char *end = nullptr;
    errno = 0;
    unsigned long long n = std::strtoull(v, &end, 10);
    if (errno) return false;
    uint64_t unit = 1;
    if (scaled && *end) {
        const char *units = "KMG";
        const char *u = std::strchr(units, *end);
        if (!u || !*u || end[1]) return false;
        // The letter's place in "KMG" gives the shift: K is at 0, for 10 bits, and M at 1, for 20,
        // so "2M" is 2 * 1048576 = 2097152.
        unit = uint64_t{1} << (10 * (1 + (u - units)));
        end++;
    }
    // Dividing max keeps the product from overflowing: with INT64_MAX and G, n may be at most
    // 8589934591. Characters left over, such as a K when not scaled, fail here too.
    if (*end || n > max / unit) return false;
    *out = n * unit;
    return true;
}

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
    bool scripts_only = false;  // after "--" every word is the script
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (!scripts_only && a == "--") {
            scripts_only = true;
            continue;
        }
        // A lone "-" is kept as the script's name; after "--" so is a word like "--echo".
        if (scripts_only || a == "-" || a.empty() || a[0] != '-') {
            if (!out->script.empty())
                return usage_error("one script at a time (also given: %s)", a.c_str());
            out->script = a;
            continue;
        }
        // --NAME=VALUE carries its value; --NAME VALUE takes the next word.
        std::string name = a, inline_value;
        bool has_inline = false;
        // Only the first '=' splits, so "--path=a=b" has the value "a=b". A word with a single
        // dash is not split, which makes "-h=1" an unknown option.
        if (size_t eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = a.substr(0, eq);
            inline_value = a.substr(eq + 1);
            has_inline = true;
        }
        // The pointer may lead into inline_value, which lasts for this word only, so whatever is
        // kept must be copied. Null means the mistake is already printed; an empty value, as in
        // "--path=", is not null, and each option judges it for itself.
        auto value = [&]() -> const char * {
            if (has_inline) return inline_value.c_str();
            if (i + 1 < argc) return argv[++i];
            usage_error("%s needs a value", name.c_str());
            return nullptr;
        };
        // False when a value came along, as in "--echo=1", with the mistake already printed.
        auto flag = [&]() {
            if (has_inline) usage_error("%s takes no value", name.c_str());
            return !has_inline;
        };
        if (name == "-h" || name == "--help") {
            if (!flag()) return 2;
            full_usage(stdout);
            return 0;
        } else if (name == "--version") {
            if (!flag()) return 2;
            std::printf("vorn %s\n", VORN_VERSION);
            return 0;
        } else if (name == "--echo") {
            if (!flag()) return 2;
            out->echo = true;
        } else if (name == "--path") {
            const char *v = value();
            if (!v) return 2;
            // absolute() would turn an empty value into the current folder, so it must be caught
            // first.
            if (!*v) return usage_error("%s needs a folder", name.c_str());
            out->paths.push_back(absolute(v));
        } else if (name == "--module") {
            const char *v = value();
            if (!v) return 2;
            if (!*v) return usage_error("%s needs a file", name.c_str());
            out->modules.push_back(v);
        } else if (name == "--seed") {
            const char *v = value();
            if (!v) return 2;
            uint64_t seed = 0;
            if (!whole_number(v, UINT32_MAX, false, &seed))
                return usage_error("--seed needs a whole number from 0 to 4294967295, not \"%s\"", v);
            out->seed = (uint32_t)seed;
            // 0 is a valid seed, so this flag is what tells that one was given.
            out->seeded = true;
        } else if (name == "--memory-limit" || name == "--undo-limit") {
            const char *v = value();
            if (!v) return 2;
            uint64_t bytes = 0;
            // The ceiling is INT64_MAX, so the size also fits a signed 64-bit number.
            if (!whole_number(v, INT64_MAX, true, &bytes) || bytes == 0) {
                // name is one of two fixed option names here, so it brings no % of its own into
                // the format.
                std::string why = name + " needs a size in bytes above 0 (K, M or G may follow), not \"%s\"";
                return usage_error(why.c_str(), v);
            }
            (name == "--memory-limit" ? out->memory_limit : out->undo_limit) = bytes;
        } else if (name == "--window") {
            if (!flag()) return 2;
            out->window = true;
        } else {
            // Shows the word whole, with any =VALUE, where name would have lost it.
            return usage_error("unknown option %s", a.c_str());
        }
    }
    return -1;
}

}  // namespace vorn
