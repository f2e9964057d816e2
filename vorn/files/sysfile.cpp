// sysfile.cpp: whole files of bytes for modules: read into a block of the host's allocator
// (or their first bytes into the module's buffer), written atomically from what a module's
// producer hands over.
#include "vorn/files/files.h"
#include "vorn/runtime/internal.h"

#include <cerrno>
#include <unistd.h>

using namespace vorn;

extern "C" {

// On success the caller owns the block, which comes from sysmem_newptr. size leaves out the added
// ending zero.
VN_EXPORT vn_err sysfile_readbytes(const char *name, vn_pathid path, char **data, long *size) {
    // Both outputs are cleared before any check, so on failure the caller sees null and 0.
    if (data) *data = nullptr;
    if (size) *size = 0;
    if (!data || !size) return VN_ERR_BAD_ARG;
    std::string file = file_full_name(name, path);
    if (file.empty()) return VN_ERR_NOT_FOUND;
    char *block = nullptr;
    size_t got = 0;
    vn_err code = VN_ERR_NONE;
    bool ok = read_whole_file(file, [&](size_t n) -> char * {
        // One byte more for the zero that ends the text.
        block = sysmem_newptr((long)n + 1);
        got = n;
        return block;
    }, nullptr, &code);
    if (!ok) {
        // Reading can fail after the block was allocated, and the caller never gets to see it.
        sysmem_freeptr(block);
        return code;
    }
    block[got] = '\0';
    *data = block;
    *size = (long)got;
    return VN_ERR_NONE;
}

// Reads at most capacity bytes and adds no ending zero. A shorter file is no error: size tells how
// much was read.
VN_EXPORT vn_err sysfile_readstart(const char *name, vn_pathid path, char *buf, long capacity, long *size) {
    if (size) *size = 0;
    if (!buf || !size || capacity < 0) return VN_ERR_BAD_ARG;
    std::string file = file_full_name(name, path);
    if (file.empty()) return VN_ERR_NOT_FOUND;
    vn_err code = VN_ERR_NONE;
    int fd = open_regular_file(file, nullptr, nullptr, &code);
    if (fd < 0) return code;
    long got = 0;
    // read may return fewer bytes than asked for, so it is repeated until the buffer is full or
    // the file ends.
    while (got < capacity) {
        ssize_t r = ::read(fd, buf + got, (size_t)(capacity - got));
        // A signal interrupted the call before any data came; try again.
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            ::close(fd);
            return VN_ERR_IO;
        }
        if (r == 0) break;
        got += (long)r;
    }
    ::close(fd);
    *size = got;
    return VN_ERR_NONE;
}

// produce is called with a put function and hands over the bytes in as many pieces as it likes.
VN_EXPORT vn_err sysfile_writeatomic(const char *name, vn_pathid path, vn_file_producer produce,
                                     void *ctx) {
    std::string file = file_full_name(name, path);
    if (!produce || file.empty() || file.size() >= VN_MAX_PATH_CHARS) {
        console_line(Level::error, acting_object(), "could not write \"%s\": %s", name ? name : "",
                     !produce ? "nothing to write" : file.empty() ? "unknown folder" : "name too long");
        return VN_ERR_BAD_ARG;
    }
    bool ok = write_file_atomic(file, [&](const FilePut &put) {
        // A lambda without captures converts to a plain C function pointer, so the FilePut has to
        // travel through putctx.
        vn_file_put c_put = [](void *putctx, const char *bytes, long count) -> int {
            // A negative count would become a huge size_t in the cast below.
            if (count < 0 || (count > 0 && !bytes)) return EINVAL;
            return (*static_cast<const FilePut *>(putctx))(bytes, (size_t)count);
        };
        // putctx is valid only during this call, so the producer must not keep it.
        return produce(ctx, c_put, const_cast<FilePut *>(&put));
    });
    return ok ? VN_ERR_NONE : VN_ERR_IO;
}

}  // extern "C"
