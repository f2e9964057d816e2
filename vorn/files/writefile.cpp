// writefile.cpp: whole-file writes that replace a file atomically or leave it as it was.
//
// The new content goes into an unnamed file in the folder of the file it replaces (so a
// killed write leaves nothing behind), is made durable, and is then linked into place: by
// name when there is no file yet, else under a short temporary name renamed over the old
// one. File systems without unnamed files get a named temporary beside the file instead.
// A symbolic link is written through: its target is what gets replaced, in the target's
// folder. Anything but a regular file is refused, and so is a file the user may not write.
#include "vorn/runtime/internal.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn {
namespace {

bool g_unnamed = true;  // false: the named way only, as where the file system has no unnamed files

std::string folder_of(const std::string &file) {
    size_t slash = file.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : file.substr(0, slash);
}

// The file a write to `file` must replace: `file` itself, or the end of its chain of links.
// Empty with *err set when the chain cannot be followed.
std::string write_target(const std::string &file, int *err) {
    std::string cur = file;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(cur.c_str(), &st) != 0) {
            if (errno == ENOENT) return cur;  // a new file, or where a dangling link points
            *err = errno;
            return {};
        }
        if (!S_ISLNK(st.st_mode)) return cur;
        std::string link(PATH_MAX, '\0');
        ssize_t n = ::readlink(cur.c_str(), link.data(), link.size());
        if (n < 0 || (size_t)n >= link.size()) {
            *err = n < 0 ? errno : ENAMETOOLONG;
            return {};
        }
        link.resize((size_t)n);
        cur = link[0] == '/' ? link : folder_of(cur) + "/" + link;
    }
    *err = ELOOP;
    return {};
}

// Writes the content to fd and makes it durable: 0 or an errno.
int write_all(int fd, const FileContent &content) {
    int err = content([fd](const char *p, size_t n) {
        while (n > 0) {
            ssize_t w = ::write(fd, p, n);
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) return errno;
            p += w;
            n -= (size_t)w;
        }
        return 0;
    });
    if (err) return err;
    return ::fsync(fd) != 0 ? errno : 0;
}

// A name in the folder that no file has, short enough for any file system. With `create`,
// the file is made (exclusively) and its descriptor answered; else -1, and only the name.
int fresh_name(const std::string &folder, std::string &name, bool create, mode_t mode) {
    static unsigned long counter = 0;
    for (int tries = 0; tries < 100; ++tries) {
        char tail[48];
        std::snprintf(tail, sizeof tail, "/.vorn-%ld-%lu.tmp", (long)::getpid(), ++counter);
        name = folder + tail;
        if (!create) {
            struct stat st;
            if (::lstat(name.c_str(), &st) != 0 && errno == ENOENT) return -1;
            continue;
        }
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Gives the unnamed file fd the name `target`, replacing what is there: 0 or an errno, or
// kNoLink when this system cannot name an unnamed file (the named way is tried then).
constexpr int kNoLink = -1;
int link_into_place(int fd, const std::string &folder, const std::string &target, bool exists) {
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    auto link_as = [&](const std::string &name) {
        if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
        if (errno != EPERM && errno != ENOENT) return errno;
        // Linking by descriptor needs a privilege; the name under /proc does not.
        if (::linkat(AT_FDCWD, proc, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
        return errno == ENOENT || errno == EPERM ? kNoLink : errno;
    };
    if (!exists) {
        int err = link_as(target);
        if (err != EEXIST) return err;  // EEXIST: made meanwhile, so it is replaced below
    }
    std::string tmp;
    fresh_name(folder, tmp, false, 0);
    if (int err = link_as(tmp)) return err;
    if (std::rename(tmp.c_str(), target.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        return err;
    }
    return 0;
}

bool unnamed_unsupported(int err) { return err == EOPNOTSUPP || err == EISDIR || err == EINVAL; }

void sync_folder(const std::string &folder) {
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

// The named way: a temporary beside the target, renamed over it.
int write_named(const std::string &folder, const std::string &target, const FileContent &data, mode_t mode) {
    std::string tmp;
    int fd = fresh_name(folder, tmp, true, 0600);
    if (fd < 0) return errno;
    int err = ::fchmod(fd, mode) != 0 ? errno : write_all(fd, data);
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && std::rename(tmp.c_str(), target.c_str()) != 0) err = errno;
    if (err) ::unlink(tmp.c_str());
    return err;
}

int write_replacing(const std::string &file, const FileContent &data, std::string &why) {
    int err = 0;
    std::string target = write_target(file, &err);
    if (target.empty()) return err;
    struct stat st;
    bool exists = ::stat(target.c_str(), &st) == 0;
    mode_t mode;
    if (exists) {
        if (!S_ISREG(st.st_mode)) {
            why = "not a regular file";
            return 0;
        }
        // Refused as opening it for writing would refuse it (opening changes nothing).
        int probe = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (probe < 0) return errno;
        ::close(probe);
        mode = st.st_mode & 07777;  // a replaced file keeps its permissions
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    std::string folder = folder_of(target);
    int fd = g_unnamed ? ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode) : -1;
    if (fd < 0 && g_unnamed && !unnamed_unsupported(errno)) return errno;
    if (fd >= 0) {
        err = ::fchmod(fd, mode) != 0 ? errno : write_all(fd, data);
        if (!err) err = link_into_place(fd, folder, target, exists);
        ::close(fd);  // an unnamed file not linked vanishes here
        if (err != kNoLink) {
            if (!err) sync_folder(folder);
            return err;
        }
    }
    err = write_named(folder, target, data, mode);
    if (!err) sync_folder(folder);
    return err;
}

}  // namespace

void write_use_unnamed(bool on) { g_unnamed = on; }

bool write_file_atomic(const std::string &file, const std::string &data) {
    return write_file_atomic(file, [&](const FilePut &put) { return put(data.data(), data.size()); });
}

bool write_file_atomic(const std::string &file, const FileContent &data) {
    // Past a file-size limit the write fails with EFBIG, reported below, instead of the
    // signal ending the program with the file half written.
    static bool ignoring = (std::signal(SIGXFSZ, SIG_IGN), true);
    (void)ignoring;
    std::string why;
    int err = write_replacing(file, data, why);
    if (!err && why.empty()) return true;
    console_line(Level::error, acting_object(), "could not write \"%s\": %s", file.c_str(),
                 why.empty() ? std::strerror(err) : why.c_str());
    return false;
}

}  // namespace vorn
