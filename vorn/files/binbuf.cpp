// binbuf.cpp: message buffers, and message files in text and binary form with atomic writes.
//
// Index of this file:
// [SECTION] Message buffer records
// [SECTION] The binary form of message files
// [SECTION] Reading whole files
// [SECTION] Message buffers (C interface)
// [SECTION] Message files
// [SECTION] Reading messages back
#include "vorn/files/files.h"
#include "vorn/runtime/internal.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn {
namespace {

// [SECTION] Message buffer records

struct BinbufRec {
    // Has to stay the first field: binbuf_new hands out its address as the buffer, and as_binbuf
    // casts that address back to the whole record.
    vn_object ob;
    Messages m;
};

void binbuf_free(vn_object *x) { host_destroy<BinbufRec>(x); }
vn_class *binbuf_class() {
    // Made on the first call and then reused, so its address can serve as the type mark that
    // as_binbuf compares.
    static vn_class *c = host_class("binbuf", binbuf_free, sizeof(BinbufRec));
    return c;
}
BinbufRec *as_binbuf(vn_binbuf *b) {
    // Liveness is tested before o_class is read, as a pointer to something else must not be
    // followed. Null here becomes VN_ERR_INVALID_PTR in most of the C functions below.
    return object_is_live(b) && b->o_class == binbuf_class() ? reinterpret_cast<BinbufRec *>(b) : nullptr;
}

constexpr char kMagic[8] = {'V', 'N', 'B', 'I', 'N', '1', '\r', '\n'};
// These tags are stored in files, so changing a number makes existing files unreadable. kEnd
// closes a message and has no payload.
enum : unsigned char { kInt = 1, kFloat = 2, kSym = 3, kEnd = 4 };

// [SECTION] The binary form of message files

void put_u64(std::string &out, uint64_t v) {
    char b[8];
    // Shifts put the lowest byte first whatever the machine's own byte order: 258 becomes 02 01
    // and six zero bytes. get_u64 undoes this by starting from the last byte.
    for (int i = 0; i < 8; ++i) b[i] = (char)(v >> (8 * i));
    out.append(b, 8);
}
void put_u32(std::string &out, uint32_t v) {
    char b[4];
    for (int i = 0; i < 4; ++i) b[i] = (char)(v >> (8 * i));
    out.append(b, 4);
}
uint64_t get_u64(const unsigned char *p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
uint32_t get_u32(const unsigned char *p) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// Appends the marker, then a tag and payload per atom and a kEnd per message. One message of an
// integer and the symbol "ab" takes 8 + 9 + 7 + 1 = 25 bytes. On failure out keeps what was
// appended so far, so the caller must drop it.
bool format_binary(const Messages &m, std::string &out, std::string *error) {
    out.append(kMagic, 8);
    size_t start = 0;
    for (size_t end : m.ends) {
        for (size_t i = start; i < end; ++i) {
            const vn_atom &a = m.atoms[i];
            switch (a.a_type) {
                case VN_ATOM_INT:
                    out += (char)kInt;
                    put_u64(out, (uint64_t)a.a_w.w_long);
                    break;
                case VN_ATOM_FLOAT: {
                    uint64_t bits;
                    // The bits are copied, not converted, so even a NaN survives, which the text
                    // form refuses.
                    std::memcpy(&bits, &a.a_w.w_float, 8);
                    out += (char)kFloat;
                    put_u64(out, bits);
                    break;
                }
                case VN_ATOM_SYM: {
                    const char *s = a.a_w.w_sym ? a.a_w.w_sym->s_name : "";
                    size_t n = std::strlen(s);
                    out += (char)kSym;
                    put_u32(out, (uint32_t)n);
                    out.append(s, n);
                    break;
                }
                default:
                    if (error) *error = "an atom has no file form";
                    return false;
            }
        }
        out += (char)kEnd;
        start = end;
    }
    return true;
}

// Two passes, as for text: check and count, then fill storage reserved exactly.
bool parse_binary(const unsigned char *p, size_t n, Messages &out, std::string *error) {
    auto fail = [&](const char *why) {
        if (error) *error = why;
        return false;
    };
    if (n < 8 || std::memcmp(p, kMagic, 8) != 0) return fail("not a binary message file");
    size_t count = 0, msgs = 0;
    bool open = false;
    for (size_t i = 8; i < n;) {
        unsigned char t = p[i++];
        if (t == kInt || t == kFloat) {
            // Compares what is left instead of computing i + 8, so the test cannot overflow; i
            // never exceeds n here.
            if (n - i < 8) return fail("cut off inside a number");
            i += 8;
        } else if (t == kSym) {
            if (n - i < 4) return fail("cut off inside a symbol");
            uint32_t len = get_u32(p + i);
            i += 4;
            if (n - i < len) return fail("cut off inside a symbol");
            // The second pass passes the name to gensym as a C string, which a zero byte would cut
            // short.
            if (std::memchr(p + i, 0, len)) return fail("zero byte inside a symbol");
            i += len;
        } else if (t == kEnd) {
            ++msgs;
            // A kEnd directly after another is accepted and gives an empty message.
            open = false;
            continue;
        } else {
            return fail("unknown atom type");
        }
        if (++count > kMaxAtoms) return fail("too many atoms");
        open = true;
    }
    // Atoms after the last kEnd mean a truncated file. A file of just the marker passes, as a
    // buffer with no messages.
    if (open) return fail("last message is cut off");
    // This pass reads without bounds checks because the loop above has verified the same bytes. A
    // new tag or a changed payload size has to be handled in both loops alike.
    Messages m;
    m.atoms.reserve(count);
    m.ends.reserve(msgs);
    std::string sym;
    for (size_t i = 8; i < n;) {
        unsigned char t = p[i++];
        vn_atom a;
        if (t == kInt) {
            atom_setlong(&a, (vn_int)get_u64(p + i));
            i += 8;
        } else if (t == kFloat) {
            uint64_t bits = get_u64(p + i);
            double d;
            std::memcpy(&d, &bits, 8);
            atom_setfloat(&a, d);
            i += 8;
        } else if (t == kSym) {
            uint32_t len = get_u32(p + i);
            i += 4;
            sym.assign(reinterpret_cast<const char *>(p + i), len);
            atom_setsym(&a, gensym(sym.c_str()));
            i += len;
        } else {
            // Only kEnd can reach this branch, since the first pass refused unknown tags.
            m.ends.push_back(m.atoms.size());
            continue;
        }
        m.atoms.push_back(a);
    }
    // out is assigned only here, so a refused file leaves it as it was.
    out = std::move(m);
    return true;
}

// [SECTION] Reading whole files

}  // namespace

std::string file_full_name(const char *name, vn_pathid path) {
    if (!name || !*name) return {};
    if (name[0] == '/') return name;
    // An unknown folder id gives an empty folder and so an empty result, which binbuf_read and
    // binbuf_write turn into errors of their own.
    std::string folder = path ? path_folder(path) : path_default_folder();
    if (folder.empty()) return {};
    return folder + "/" + name;
}

int open_regular_file(const std::string &file, off_t *size, std::string *error, vn_err *code) {
    auto refuse = [&](const char *why, vn_err c) {
        if (error) *error = why;
        if (code) *code = c;
        return -1;
    };
    // Without blocking: a FIFO would wait for a writer before fstat could refuse it.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    // ENOTDIR, where a part of the path is not a folder, counts as not found, like a missing file.
    if (fd < 0) return refuse(std::strerror(errno), errno == ENOENT || errno == ENOTDIR ? VN_ERR_NOT_FOUND : VN_ERR_IO);
    struct stat st;
    // The descriptor is examined, not the name, so the answer holds for the very file that was
    // opened even if the name is replaced meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse("not a regular file", VN_ERR_NOT_REGULAR);
    }
    if (size) *size = st.st_size;
    return fd;
}

bool read_whole_file(const std::string &file, const std::function<char *(size_t)> &block,
                     std::string *error, vn_err *code) {
    auto fail = [&](const char *why, vn_err c) {
        if (error) *error = why;
        if (code) *code = c;
        return false;
    };
    off_t length = 0;
    int fd = open_regular_file(file, &length, error, code);
    if (fd < 0) return false;
    if (length > kMaxFileBytes) {
        ::close(fd);
        return fail("larger than 1 GiB", VN_ERR_TOO_LARGE);
    }
    const size_t size = (size_t)length;
    // Called for an empty file too, with 0, and must answer non-null then as well, or the read
    // fails as out of memory.
    char *data = block(size);
    if (!data) {
        ::close(fd);
        return fail("out of memory", VN_ERR_OUT_OF_MEM);
    }
    size_t got = 0;
    // read may deliver less than asked, so it is repeated until the size seen at opening is
    // reached. Bytes added to the file after that are not read; an early end is an error.
    while (got < size) {
        ssize_t r = ::read(fd, data + got, size - got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            ::close(fd);
            return fail(r < 0 ? std::strerror(errno) : "file shrank while reading", VN_ERR_IO);
        }
        got += (size_t)r;
    }
    ::close(fd);
    return true;
}

bool read_whole_file(const std::string &file, std::string &data, std::string *error) {
    return read_whole_file(file, [&](size_t n) {
        // The string is resized before any byte arrives, so after a failed read its content means
        // nothing.
        data.resize(n);
        return data.data();
    }, error);
}

std::vector<std::vector<vn_atom>> binbuf_messages(vn_binbuf *b) {
    std::vector<std::vector<vn_atom>> out;
    BinbufRec *r = as_binbuf(b);
    if (!r) return out;
    size_t start = 0;
    for (size_t end : r->m.ends) {
        out.emplace_back(r->m.atoms.begin() + (long)start, r->m.atoms.begin() + (long)end);
        start = end;
    }
    return out;
}

}  // namespace vorn

using namespace vorn;

namespace {

// Adds one message: s, when given, as its first atom, then argv. With s and argc 2 that is three
// atoms and one end; with neither it is an empty message. The checks come before the first change,
// so a refusal leaves the buffer as it was.
vn_err append(BinbufRec *r, vn_symbol *s, long argc, const vn_atom *argv) {
    if (argc < 0 || (argc > 0 && !argv)) return VN_ERR_BAD_ARG;
    size_t add = (size_t)argc + (s ? 1 : 0);
    if (r->m.atoms.size() + add > kMaxAtoms) return VN_ERR_BAD_ARG;
    if (!mem_take()) return VN_ERR_OUT_OF_MEM;
    if (s) {
        vn_atom a;
        atom_setsym(&a, s);
        r->m.atoms.push_back(a);
    }
    if (argc) r->m.atoms.insert(r->m.atoms.end(), argv, argv + argc);
    r->m.ends.push_back(r->m.atoms.size());
    return VN_ERR_NONE;
}

}  // namespace

extern "C" {

// [SECTION] Message buffers (C interface)

VN_EXPORT vn_binbuf *binbuf_new(void) {
    BinbufRec *r = host_new<BinbufRec>(binbuf_class());
    return r ? &r->ob : nullptr;
}

VN_EXPORT vn_err binbuf_set(vn_binbuf *b, vn_symbol *s, long argc, vn_atom *argv) {
    BinbufRec *r = as_binbuf(b);
    if (!r) return VN_ERR_INVALID_PTR;
    // The old messages stay alive until append is done, so they can be put back on failure, and
    // argv may point into this buffer's own atoms.
    Messages old = std::move(r->m);
    r->m = Messages{};
    vn_err err = append(r, s, argc, argv);
    if (err) r->m = std::move(old);
    return err;
}

VN_EXPORT vn_err binbuf_insert(vn_binbuf *b, vn_symbol *s, long argc, vn_atom *argv) {
    BinbufRec *r = as_binbuf(b);
    if (!r) return VN_ERR_INVALID_PTR;
    return append(r, s, argc, argv);
}

VN_EXPORT vn_err binbuf_inshandle(vn_binbuf *b, vn_handle h, long count) {
    BinbufRec *r = as_binbuf(b);
    if (!r) return VN_ERR_INVALID_PTR;
    if (count < 0) return VN_ERR_BAD_ARG;
    if (count == 0) return VN_ERR_NONE;
    // The block may be a handle's or any sysmem pointer held in place of one (a store's own
    // values); either way its size is the pointer's. A real handle's block is such a pointer.
    if (!h || !*h || sysmem_ptrsize(*h) / 4 < count) return VN_ERR_BAD_ARG;
    if (r->m.atoms.size() + (size_t)count > kMaxAtoms) return VN_ERR_BAD_ARG;
    if (!mem_take()) return VN_ERR_OUT_OF_MEM;
    // Values extend the last message instead of starting one, so an empty buffer first gets an
    // empty message to extend.
    if (r->m.ends.empty()) r->m.ends.push_back(0);
    r->m.atoms.reserve(r->m.atoms.size() + (size_t)count);  // exactly: a table's worth is large
    const char *p = *h;
    for (long i = 0; i < count; ++i) {
        int32_t v;
        // Copied bytewise, as the block is only known as chars. Assigning v below widens it with
        // its sign, so -1 stays -1.
        std::memcpy(&v, p + 4 * i, 4);
        vn_atom a;
        a.a_type = VN_ATOM_INT;
        a.a_w.w_long = v;
        r->m.atoms.push_back(a);
    }
    // Moves the last message's end past the new atoms: with one keyword atom and three values it
    // goes from 1 to 4, the layout binbuf_gethandle reads.
    r->m.ends.back() = r->m.atoms.size();
    return VN_ERR_NONE;
}

// [SECTION] Message files

VN_EXPORT vn_err binbuf_read(vn_binbuf *b, const char *name, vn_pathid path, short binary) {
    (void)binary;  // the content tells the form
    BinbufRec *r = as_binbuf(b);
    if (!r) return VN_ERR_INVALID_PTR;
    std::string file = file_full_name(name, path);
    if (file.empty()) return VN_ERR_NOT_FOUND;
    // Parsed into a separate value, so a failed read leaves the buffer's messages in place.
    Messages m;
    {
        std::string data, why;
        if (!read_whole_file(file, data, &why)) return access(file.c_str(), F_OK) == 0 ? VN_ERR_IO : VN_ERR_NOT_FOUND;
        if (!mem_take()) return VN_ERR_OUT_OF_MEM;
        bool ok = data.size() >= 8 && std::memcmp(data.data(), kMagic, 8) == 0
                      ? parse_binary(reinterpret_cast<const unsigned char *>(data.data()), data.size(), m, &why)
                      : parse_text(data.data(), data.size(), true, m, &why);
        if (!ok) return VN_ERR_FORMAT;
    }  // the file's text is gone before the atoms are handed over
    r->m = std::move(m);
    return VN_ERR_NONE;
}

VN_EXPORT vn_err binbuf_write(vn_binbuf *b, const char *name, vn_pathid path, short binary) {
    BinbufRec *r = as_binbuf(b);
    if (!r) return VN_ERR_INVALID_PTR;
    std::string file = file_full_name(name, path);
    if (file.empty() || file.size() >= VN_MAX_PATH_CHARS) {
        console_line(Level::error, acting_object(), "could not write \"%s\": %s", name ? name : "",
                     file.empty() ? "unknown folder" : "name too long");
        return VN_ERR_BAD_ARG;
    }
    std::string data, why;
    bool ok = binary ? format_binary(r->m, data, &why) : format_text(r->m, data, &why);
    if (!ok) {
        console_line(Level::error, acting_object(), "could not write \"%s\": %s", file.c_str(), why.c_str());
        return VN_ERR_BAD_ARG;
    }
    // write_file_atomic tells the console about its own failures, so nothing is printed here.
    return write_file_atomic(file, data) ? VN_ERR_NONE : VN_ERR_IO;
}

// [SECTION] Reading messages back

VN_EXPORT vn_err binbuf_gethandle(vn_binbuf *b, vn_symbol *keyword, vn_handle *h, long *count) {
    // Cleared before any check, so every error return leaves a null handle and a count of 0.
    if (h) *h = nullptr;
    if (count) *count = 0;
    BinbufRec *r = as_binbuf(b);
    if (!r) return VN_ERR_INVALID_PTR;
    if (!h || !count) return VN_ERR_BAD_ARG;
    // Only the first message is looked at, and it needs at least the keyword.
    if (r->m.ends.empty() || r->m.ends[0] == 0) return VN_ERR_FORMAT;
    const vn_atom *a = r->m.atoms.data();
    size_t n = r->m.ends[0];
    // Symbols are compared by address, so keyword has to be the same symbol object, not just an
    // equal name.
    if (a[0].a_type != VN_ATOM_SYM || a[0].a_w.w_sym != keyword) return VN_ERR_FORMAT;
    // A keyword without values is a success with a null handle and a count of 0.
    if (n == 1) return VN_ERR_NONE;
    long values = (long)(n - 1);
    if (values > LONG_MAX / 4) return VN_ERR_OUT_OF_MEM;
    // Checked as it is converted, in one pass over the atoms: a table's worth is large.
    vn_handle out = sysmem_newhandle(values * 4);
    if (!out) {
        // Without memory the atoms are still checked, so a malformed message is reported as
        // VN_ERR_FORMAT whether or not the handle could be made.
        for (size_t i = 1; i < n; ++i)
            if (a[i].a_type != VN_ATOM_INT && a[i].a_type != VN_ATOM_FLOAT) return VN_ERR_FORMAT;
        return VN_ERR_OUT_OF_MEM;
    }
    int32_t *p = reinterpret_cast<int32_t *>(*out);
    for (size_t i = 1; i < n; ++i) {
        // An atom's integer reading, as every message takes it (a float toward zero,
        // saturating, NaN as 0), then its low 32 bits: a file holds what a message would set.
        if (a[i].a_type == VN_ATOM_INT) {
            // Keeps the low 32 bits: 4294967297 is stored as 1.
            p[i - 1] = (int32_t)(uint32_t)(uint64_t)a[i].a_w.w_long;
        } else if (a[i].a_type == VN_ATOM_FLOAT) {
            p[i - 1] = (int32_t)(uint32_t)(uint64_t)atom_getlong(&a[i]);
        } else {
            sysmem_freehandle(out);
            return VN_ERR_FORMAT;
        }
    }
    *h = out;
    *count = values;
    return VN_ERR_NONE;
}

VN_EXPORT long binbuf_getmessagecount(vn_binbuf *b) {
    BinbufRec *r = as_binbuf(b);
    return r ? (long)r->m.ends.size() : 0;
}

// *argv points into the buffer's own storage, not to a copy, so it must not be used after the
// buffer is changed or freed. An empty message gives 0 and null.
VN_EXPORT vn_err binbuf_getmessage(vn_binbuf *b, long i, long *argc, vn_atom **argv) {
    BinbufRec *r = as_binbuf(b);
    if (!r || !argc || !argv || i < 0 || (size_t)i >= r->m.ends.size()) return VN_ERR_BAD_ARG;
    // Each message starts where the one before it ends: with ends 3 and 5, message 1 is atoms 3
    // and 4.
    size_t start = i ? r->m.ends[(size_t)i - 1] : 0, end = r->m.ends[(size_t)i];
    *argc = (long)(end - start);
    *argv = end > start ? r->m.atoms.data() + start : nullptr;
    return VN_ERR_NONE;
}

}  // extern "C"
