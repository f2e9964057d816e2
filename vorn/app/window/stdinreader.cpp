// stdinreader.cpp: standard input, read on a thread of its own while windows are open.
#include "vorn/app/window/window.h"

#include <cerrno>

#include <poll.h>
#include <unistd.h>

namespace vorn {

bool StdinReader::start() {
    // The pipe comes before the thread, which polls it; without a thread the destructor returns
    // early.
    if (pipe(wake_) != 0) return false;
    thread_ = std::thread([this] { run(); });
    return true;
}

StdinReader::~StdinReader() {
    if (!thread_.joinable()) return;
    char c = 0;
    // One byte wakes the blocked poll; without it the join could wait forever.
    while (write(wake_[1], &c, 1) < 0 && errno == EINTR) {
    }
    thread_.join();
    close(wake_[0]);
    close(wake_[1]);
}

void StdinReader::push(std::string line) {
    SDL_Event e{};
    e.type = event_;
    e.user.data1 = new std::string(std::move(line));
    // Only a return of 1 means the event was queued, and the string then belongs to whoever takes
    // it.
    if (SDL_PushEvent(&e) != 1) delete static_cast<std::string *>(e.user.data1);
}

void StdinReader::run() {
    std::string buf;
    char chunk[4096];
    for (;;) {
        pollfd p[2] = {{0, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Looked at before standard input, so stopping wins over waiting input.
        if (p[1].revents) return;
        ssize_t n = read(0, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {
            // An unended last line still goes out, without a newline.
            if (!buf.empty()) push(buf);
            return;
        }
        buf.append(chunk, (size_t)n);
        // With "a\nb\nc" this pushes "a\n" and "b\n" and keeps "c" for the next read.
        for (size_t nl; (nl = buf.find('\n')) != std::string::npos; buf.erase(0, nl + 1))
            push(buf.substr(0, nl + 1));
    }
}

}  // namespace vorn
