// modules.cpp: module loading with dlopen.
#include "vorn/app/modules.h"

#include "vorn/runtime/runtime.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <set>
#include <unistd.h>

namespace vorn {

std::string program_folder() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    std::string p(buf, (size_t)n);
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? "." : p.substr(0, slash);
}

namespace {

// The *.vmod files of a folder, by name so that the order does not depend on the disk.
void scan(const std::string &dir, std::vector<std::string> &out) {
    DIR *d = opendir(dir.c_str());
    if (!d) return;  // a folder that is not there holds no modules
    std::vector<std::string> found;
    while (dirent *e = readdir(d)) {
        std::string n = e->d_name;
        if (n.size() > 5 && n.compare(n.size() - 5, 5, ".vmod") == 0) found.push_back(dir + "/" + n);
    }
    closedir(d);
    std::sort(found.begin(), found.end());
    out.insert(out.end(), found.begin(), found.end());
}

}  // namespace

std::vector<std::string> modules_find(const std::vector<std::string> &named) {
    std::vector<std::string> out;
    std::string exe = program_folder();
    if (!exe.empty()) {
        scan(exe, out);
#ifdef VORN_MODULE_DIR_FROM_BIN
        // An installed program's own module folder.
        scan(exe + "/" VORN_MODULE_DIR_FROM_BIN, out);
#endif
    }
    if (const char *env = std::getenv("VORN_MODULE_PATH")) {
        std::string s = env;
        size_t start = 0;
        while (start <= s.size()) {
            size_t colon = s.find(':', start);
            std::string dir = s.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
            if (!dir.empty()) scan(dir, out);
            if (colon == std::string::npos) break;
            start = colon + 1;
        }
    }
    out.insert(out.end(), named.begin(), named.end());
    return out;
}

int modules_load(const std::vector<std::string> &files) {
    std::set<std::string> loaded;
    int failures = 0;
    for (const std::string &f : files) {
        char real[PATH_MAX];
        std::string key = realpath(f.c_str(), real) ? std::string(real) : f;
        if (!loaded.insert(key).second) continue;
        // A name without a folder would send dlopen to the library search path.
        std::string open = key.find('/') == std::string::npos ? "./" + key : key;
        void *h = dlopen(open.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            std::fprintf(stderr, "vorn: cannot load module %s: %s\n", f.c_str(), dlerror());
            failures++;
            continue;
        }
        dlerror();
        void *sym = dlsym(h, "ext_main");
        if (!sym) {
            const char *why = dlerror();
            std::fprintf(stderr, "vorn: module %s has no ext_main: %s\n", f.c_str(),
                         why ? why : "the symbol is null");
            dlclose(h);
            failures++;
            continue;
        }
        // The module stays loaded for the life of the program: its classes point into it.
        reinterpret_cast<vn_ext_main>(sym)(nullptr);
        run_deferred();
    }
    return failures;
}

}  // namespace vorn
