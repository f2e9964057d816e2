// soundfile.cpp: sound files (see soundfile.h). libsndfile reads the bytes the import has in
// memory already and writes the export into memory, so the host's own reader and atomic writer
// keep doing the file work: a sound file is found, refused and replaced as any other file.
#include "storage/soundfile.h"

#include "support/guards.h"

#include <sndfile.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

// [SECTION] Memory as a file

// libsndfile's view of a block of bytes: read from the import's text, or grown by the export
// (a sysmem pointer, given to the host's writer when libsndfile is done with it).
struct memfile {
    const char *in = nullptr;  // reading
    char *out = nullptr;       // writing: owned here until taken
    sf_count_t length = 0, capacity = 0, pos = 0;
    bool failed = false;  // a write that found no memory

    ~memfile() { sysmem_freeptr(out); }
    const char *bytes() const { return out ? out : in; }
};

memfile &mem(void *user) { return *static_cast<memfile *>(user); }

sf_count_t mem_length(void *user) { return mem(user).length; }

sf_count_t mem_seek(sf_count_t offset, int whence, void *user) {
    memfile &m = mem(user);
    const sf_count_t base = whence == SEEK_CUR ? m.pos : whence == SEEK_END ? m.length : 0;
    if ((offset < 0 && base + offset < 0) || (offset > 0 && base > LLONG_MAX - offset)) return -1;
    m.pos = base + offset;
    return m.pos;
}

sf_count_t mem_read(void *ptr, sf_count_t count, void *user) {
    memfile &m = mem(user);
    if (count <= 0 || m.pos >= m.length) return 0;
    const sf_count_t n = std::min(count, m.length - m.pos);
    std::memcpy(ptr, m.bytes() + m.pos, static_cast<size_t>(n));
    m.pos += n;
    return n;
}

sf_count_t mem_write(const void *ptr, sf_count_t count, void *user) {
    memfile &m = mem(user);
    if (count <= 0) return 0;
    // A block past 1 GiB could not be read back by the host's reader; no sound file gets there.
    constexpr sf_count_t kLimit = sf_count_t{1} << 30;
    if (m.failed || m.pos > kLimit - count) return 0;
    const sf_count_t end = m.pos + count;
    if (end > m.capacity) {
        const sf_count_t grown = std::min(kLimit, std::max({end, m.capacity * 2, sf_count_t{65536}}));
        char *p = sysmem_resizeptr(m.out, static_cast<long>(grown));
        if (!p) {
            m.failed = true;
            return 0;
        }
        m.out = p;
        m.capacity = grown;
    }
    if (m.pos > m.length) std::memset(m.out + m.length, 0, static_cast<size_t>(m.pos - m.length));
    std::memcpy(m.out + m.pos, ptr, static_cast<size_t>(count));
    m.pos = end;
    m.length = std::max(m.length, end);
    return count;
}

sf_count_t mem_tell(void *user) { return mem(user).pos; }

SF_VIRTUAL_IO kMemIO = {mem_length, mem_seek, mem_read, mem_write, mem_tell};

// Closes on every path out; an export closes it itself, since closing is where its header
// is finished and a failure shows.
using sound_guard = host_guard<SNDFILE *, sf_close>;

SNDFILE *open_read(memfile &m, const char *bytes, long length, SF_INFO *info) {
    m.in = bytes;
    m.length = length;
    *info = SF_INFO{};
    return sf_open_virtual(&kMemIO, SFM_READ, info, &m);
}

// [SECTION] Import

// The bits of an integer sample as it is stored or decoded; 0 for floating-point samples
// (and for codecs that decode to them), which come in at 32-bit full scale.
int sample_bits(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8: case SF_FORMAT_PCM_U8: case SF_FORMAT_DPCM_8:
            return 8;
        case SF_FORMAT_DWVW_12:
            return 12;
        case SF_FORMAT_PCM_16: case SF_FORMAT_DPCM_16: case SF_FORMAT_DWVW_16:
        case SF_FORMAT_ALAC_16: case SF_FORMAT_ULAW: case SF_FORMAT_ALAW:
        case SF_FORMAT_IMA_ADPCM: case SF_FORMAT_MS_ADPCM: case SF_FORMAT_GSM610:
        case SF_FORMAT_VOX_ADPCM: case SF_FORMAT_NMS_ADPCM_16: case SF_FORMAT_NMS_ADPCM_24:
        case SF_FORMAT_NMS_ADPCM_32: case SF_FORMAT_G721_32: case SF_FORMAT_G723_24:
        case SF_FORMAT_G723_40:
            return 16;
        case SF_FORMAT_ALAC_20:
            return 20;
        case SF_FORMAT_PCM_24: case SF_FORMAT_DWVW_24: case SF_FORMAT_ALAC_24:
            return 24;
        case SF_FORMAT_PCM_32: case SF_FORMAT_ALAC_32:
            return 32;
        default:
            return 0;
    }
}

// A floating-point sample at 32-bit full scale, toward zero; beyond -1.0 to 1.0 (or NaN) it is
// kept at the nearer end (NaN at 0) and counted. 1.0 itself is the top, and not counted.
inline int32_t full_scale(double v, long *beyond) {
    if (!(v >= -1.0 && v <= 1.0)) {
        ++*beyond;
        return v > 0 ? INT32_MAX : v < 0 ? INT32_MIN : 0;
    }
    const double s = v * 2147483648.0;
    return s >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(s);
}

const char *plural(long n) { return n == 1 ? "" : "s"; }

// The frames a block holds while decoding.
constexpr sf_count_t kBlock = 4096;

}  // namespace

bool soundfile_recognised(const char *bytes, long length) { return soundfile_channels(bytes, length) > 0; }

long soundfile_channels(const char *bytes, long length) {
    memfile m;
    SF_INFO info;
    SNDFILE *f = open_read(m, bytes, length, &info);
    if (!f) return 0;
    sf_close(f);
    return std::max(info.channels, 1);
}

numberfile_parsed soundfile_decode(const char *bytes, long length, long channel,
                                   const char *shown, vn_object *errobj) {
    numberfile_parsed out{};
    memfile m;
    SF_INFO info;
    sound_guard f(open_read(m, bytes, length, &info));
    out.err = VN_ERR_FORMAT;
    if (!f.get()) {
        object_error(errobj, "%s: error reading sound file (%s)", shown, sf_strerror(nullptr));
        return out;
    }
    if (channel < 1) channel = 1;
    const int channels = std::max(info.channels, 1);
    if (channel > channels) {
        object_error(errobj, "%s: no channel %ld: the sound file has %d channel%s", shown, channel,
                     channels, plural(channels));
        return out;
    }
    const int bits = sample_bits(info.format);
    // The frames the header promises, as far as the bytes can hold them: a header that
    // promises more costs only what is decoded.
    sf_count_t capacity = std::clamp<sf_count_t>(info.frames, 1, std::max<sf_count_t>(length, kBlock));
    ptr_guard values(sysmem_newptr(static_cast<long>(capacity * sizeof(int32_t))));
    // One block of interleaved samples at a time, in the narrowest form that holds them: 16
    // bits or fewer come as libsndfile's shorts, which for the usual files is a plain copy.
    const bool narrow = bits > 0 && bits <= 16;
    ptr_guard block(sysmem_newptr(static_cast<long>(kBlock * channels * sizeof(double))));
    if (!values || !block) {
        object_error(errobj, "%s: out of memory reading file", shown);
        out.err = VN_ERR_OUT_OF_MEM;
        return out;
    }
    auto *dst = static_cast<int32_t *>(values.get());
    // libsndfile answers integer samples at the top of its 16 or 32 bits: shifted down, they
    // are the integers the file holds.
    const int shift = narrow ? 16 - bits : bits ? 32 - bits : 0;
    const int c = static_cast<int>(channel - 1);
    sf_count_t count = 0;
    long beyond = 0;
    for (;;) {
        if (count == capacity) {
            if (capacity > INT32_MAX) break;
            const sf_count_t grown = std::min<sf_count_t>(capacity * 2, sf_count_t{INT32_MAX} + 1);
            char *p = sysmem_resizeptr(values.get(), static_cast<long>(grown * sizeof(int32_t)));
            if (!p) {
                object_error(errobj, "%s: out of memory reading file", shown);
                out.err = VN_ERR_OUT_OF_MEM;
                return out;
            }
            values.release();
            *values.out() = p;
            dst = reinterpret_cast<int32_t *>(p);
            capacity = grown;
        }
        const sf_count_t want = std::min(kBlock, capacity - count);
        int32_t *d = dst + count;
        sf_count_t got;
        if (narrow) {
            const short *s = static_cast<const short *>(block.get());
            got = sf_readf_short(f.get(), static_cast<short *>(block.get()), want);
            if (channels == 1)  // the usual file: one pass the compiler makes wide
                for (sf_count_t i = 0; i < got; ++i) d[i] = s[i] >> shift;
            else
                for (sf_count_t i = 0; i < got; ++i) d[i] = s[i * channels + c] >> shift;
        } else if (bits) {
            const int *s = static_cast<const int *>(block.get());
            got = sf_readf_int(f.get(), static_cast<int *>(block.get()), want);
            for (sf_count_t i = 0; i < got; ++i) d[i] = s[i * channels + c] >> shift;
        } else {
            const double *s = static_cast<const double *>(block.get());
            got = sf_readf_double(f.get(), static_cast<double *>(block.get()), want);
            for (sf_count_t i = 0; i < got; ++i) d[i] = full_scale(s[i * channels + c], &beyond);
        }
        if (got <= 0) break;
        count += got;
    }
    if (count > INT32_MAX) {
        object_error(errobj, "%s: too many values for a table", shown);
        out.err = VN_ERR_BAD_ARG;
        return out;
    }
    if (count == 0) {
        object_error(errobj, "%s: no frames in the sound file", shown);
        return out;
    }
    out.err = VN_ERR_NONE;
    out.values = static_cast<int32_t *>(values.release());
    out.count = static_cast<long>(count);
    out.saturated = beyond;
    return out;
}

// [SECTION] Export

namespace {

struct sound_format {
    const char *ending;
    int type;
};
constexpr sound_format kFormats[] = {
    {".wav", SF_FORMAT_WAV}, {".aiff", SF_FORMAT_AIFF}, {".aif", SF_FORMAT_AIFF},
    {".flac", SF_FORMAT_FLAC}};

int subformat_for(int type, long bits) {
    switch (bits) {
        case 8: return type == SF_FORMAT_WAV ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_S8;
        case 16: return SF_FORMAT_PCM_16;
        case 24: return SF_FORMAT_PCM_24;
        default: return SF_FORMAT_PCM_32;
    }
}

// libsndfile counts the pad byte that ends an odd-sized AIFF sound chunk as one more frame of
// 8-bit samples (in the frame count and the chunk's size, so that every reader sees a frame
// that was never written): both are set back to the frames written.
void mend_aiff_pad(memfile &m, uint32_t frames) {
    auto be32 = [](unsigned char *p, uint32_t v) {
        for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (24 - 8 * i));
    };
    auto *bytes = reinterpret_cast<unsigned char *>(m.out);
    for (sf_count_t at = 12; at + 8 <= m.length;) {
        const uint32_t size = uint32_t{bytes[at + 4]} << 24 | uint32_t{bytes[at + 5]} << 16 |
                              uint32_t{bytes[at + 6]} << 8 | bytes[at + 7];
        if (std::memcmp(bytes + at, "COMM", 4) == 0 && size >= 6 && at + 14 <= m.length)
            be32(bytes + at + 10, frames);
        if (std::memcmp(bytes + at, "SSND", 4) == 0 && size == 8 + frames + 1)
            be32(bytes + at + 4, 8 + frames);
        at += 8 + sf_count_t{size} + (size & 1);
    }
}

// The producer hands the host the file libsndfile made, whole.
int produce_sound(void *ctx, vn_file_put put, void *putctx) {
    const memfile &m = *static_cast<const memfile *>(ctx);
    return put(putctx, m.out, static_cast<long>(m.length));
}

}  // namespace

int soundfile_format_for(const char *filename) {
    const size_t n = std::strlen(filename);
    for (const sound_format &f : kFormats) {
        const size_t e = std::strlen(f.ending);
        if (n > e && strcasecmp(filename + n - e, f.ending) == 0) return f.type;
    }
    return 0;
}

vn_err tabledata_exportsound(tabledata *x, const char *filename, vn_pathid path, long rate,
                             long bits, vn_object *errobj) {
    if (!tabledata_filename_fits(filename, errobj)) return VN_ERR_BAD_ARG;
    if (x->size <= 0 || !x->values) return VN_ERR_NONE;
    const int type = soundfile_format_for(filename);
    SF_INFO info{};
    info.samplerate = static_cast<int>(rate);
    info.channels = 1;
    info.format = type | subformat_for(type, bits);
    if (!type || !sf_format_check(&info)) {
        object_error(errobj, "%s: this form of sound file cannot hold %ld-bit samples", filename,
                     bits);
        return VN_ERR_BAD_ARG;
    }
    // The samples the bits hold; a value beyond them is kept at the nearer end.
    const int32_t lo = bits == 32 ? INT32_MIN : -(int32_t{1} << (bits - 1));
    const int32_t hi = bits == 32 ? INT32_MAX : (int32_t{1} << (bits - 1)) - 1;
    memfile m;
    long clipped = 0;
    {
        sound_guard f(sf_open_virtual(&kMemIO, SFM_WRITE, &info, &m));
        if (!f.get()) {
            object_error(errobj, "%s: error writing sound file (%s)", filename,
                         sf_strerror(nullptr));
            return VN_ERR_IO;
        }
        // Each value as the integer it is, at the top of 32 bits as libsndfile takes it.
        const int shift = static_cast<int>(32 - bits);
        int block[kBlock];
        bool whole = true;
        for (int32_t i = 0; i < x->size && whole;) {
            const int32_t n = static_cast<int32_t>(std::min<sf_count_t>(kBlock, x->size - i));
            for (int32_t k = 0; k < n; ++k) {
                const int32_t v = x->values[i + k];
                const int32_t kept = std::clamp(v, lo, hi);
                clipped += kept != v;
                block[k] = static_cast<int>(static_cast<uint32_t>(kept) << shift);
            }
            whole = sf_writef_int(f.get(), block, n) == n;
            i += n;
        }
        if (sf_close(f.release()) != 0 || !whole || m.failed) {
            object_error(errobj, m.failed ? "%s: out of memory writing file"
                                          : "%s: error writing sound file",
                         filename);
            return m.failed ? VN_ERR_OUT_OF_MEM : VN_ERR_IO;
        }
    }
    if (type == SF_FORMAT_AIFF && bits == 8 && (x->size & 1))
        mend_aiff_pad(m, static_cast<uint32_t>(x->size));
    // The host reports a failed write, and leaves an old file whole.
    const vn_err err = sysfile_writeatomic(filename, path, produce_sound, &m);
    if (err == VN_ERR_NONE && clipped > 0)
        object_warn(errobj, "%s: %ld value%s beyond %ld bits kept at the nearer end (%d or %d)",
                    filename, clipped, plural(clipped), bits, lo, hi);
    return err;
}
