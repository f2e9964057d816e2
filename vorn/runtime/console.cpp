// console.cpp: every console line goes through console_emit, so one breakpoint catches all.
#include "vorn/runtime/internal.h"

#include <cstdarg>
#include <cstdio>

namespace vorn {
namespace {

ConsoleSink &sink() {
    static ConsoleSink s;
    return s;
}

long g_errors;  // error lines since the start of the run

}  // namespace

std::string vformat(const char *fmt, va_list ap) {
    if (!fmt) return {};
    char small[256];
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) return {};
    if ((size_t)n < sizeof small) return std::string(small, (size_t)n);
    std::string out((size_t)n, '\0');
    std::vsnprintf(out.data(), (size_t)n + 1, fmt, ap);
    return out;
}

// Errors and warnings go to standard error, posts to standard output with what the commands
// print. Each stream is flushed as its line is written, the other one before it, so that a
// terminal that shows both shows them in the order they happened.
void console_emit(const ConsoleLine &line) {
    if (line.level == Level::error) g_errors++;
    if (sink()) {
        sink()(line);
        return;
    }
    std::string s = format_line(line);
    s += '\n';
    std::FILE *to = line.level == Level::post ? stdout : stderr;
    std::fflush(to == stdout ? stderr : stdout);
    std::fwrite(s.data(), 1, s.size(), to);
    std::fflush(to);
}

long console_error_count() { return g_errors; }

void console_set_sink(ConsoleSink s) { sink() = std::move(s); }

std::string format_line(const ConsoleLine &line) {
    const char *word = line.level == Level::error ? "error" : line.level == Level::warn ? "warn" : "post";
    std::string out = word;
    if (!line.name.empty()) {
        out += ' ';
        out += line.name;
    }
    out += ": ";
    out += line.text;
    return out;
}

void console_vline(Level level, vn_object *x, const char *fmt, va_list ap) {
    ConsoleLine line{level, x ? object_display_name(x) : std::string(), vformat(fmt, ap)};
    console_emit(line);
}

void console_line(Level level, vn_object *x, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    console_vline(level, x, fmt, ap);
    va_end(ap);
}

}  // namespace vorn

using namespace vorn;

extern "C" {

#define VN_CONSOLE_BODY(level, x)        \
    va_list ap;                          \
    va_start(ap, fmt);                   \
    console_vline(level, x, fmt, ap);    \
    va_end(ap)

VN_EXPORT void post(const char *fmt, ...) { VN_CONSOLE_BODY(Level::post, nullptr); }
VN_EXPORT void object_post(vn_object *x, const char *fmt, ...) { VN_CONSOLE_BODY(Level::post, x); }
VN_EXPORT void object_warn(vn_object *x, const char *fmt, ...) { VN_CONSOLE_BODY(Level::warn, x); }
VN_EXPORT void object_error(vn_object *x, const char *fmt, ...) { VN_CONSOLE_BODY(Level::error, x); }
VN_EXPORT void console_error(const char *fmt, ...) { VN_CONSOLE_BODY(Level::error, nullptr); }

}  // extern "C"
