// soundfile_test.cpp: sound files at the store: files sox writes (8, 16, 24 and 32-bit PCM,
// 32-bit float; mono and stereo; WAV, AIFF, FLAC) imported by channel against the samples sox
// reads back; exports in each size read back by sox; clipping; a write that fails; and the
// scale of plain numbers, exact, with sox's text form of a sound.
#include "tests/storage/support.h"

#include "storage/numberfile.h"
#include "storage/soundfile.h"

#include <sndfile.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class SoundFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        storage_setup();
        scratch_dir();
        errobj = listener_new();
        vorn::object_set_scriptname(&errobj->ob, "t");
        if (std::system("sox --version >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "sox is not installed (scripts/setup-deps installs it)";
    }
    void TearDown() override { object_free(&errobj->ob); }
    Listener *errobj = nullptr;
};

// Runs a command in the scratch folder; its exit status.
int in_scratch(const std::string &command) {
    return std::system(("cd '" + scratch_dir() + "' && " + command).c_str());
}

std::string bytes_of(const std::string &name) {
    std::ifstream f(scratch_file(name), std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void write_bytes(const std::string &name, const void *p, size_t n) {
    std::ofstream f(scratch_file(name), std::ios::binary);
    f.write(static_cast<const char *>(p), std::streamsize(n));
}

// What sox reads from a file: every sample as a 32-bit integer, interleaved; integer samples at
// the top of the 32 bits.
std::vector<int32_t> sox_samples(const std::string &name) {
    EXPECT_EQ(in_scratch("sox -D '" + name + "' -t raw -e signed -b 32 -L sf_back.raw"), 0) << name;
    const std::string raw = bytes_of("sf_back.raw");
    std::vector<int32_t> v(raw.size() / 4);
    std::memcpy(v.data(), raw.data(), v.size() * 4);
    return v;
}

// A word of sox --i about a file (-r rate, -b bits, -s samples, -c channels).
std::string sox_info(const std::string &name, const char *what) {
    const std::string out = scratch_file("sf_info.txt");
    in_scratch(std::string("sox --i ") + what + " '" + name + "' > '" + out + "'");
    std::string s = read_text_file("sf_info.txt");
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// The samples of a test sound at `bits`: both ends of the range, zero, and a ramp through it,
// at the top of 32 bits as sox takes them; channel c is offset so that channels differ.
std::vector<int32_t> test_samples(int bits, int channels, int frames) {
    const int64_t lo = -(int64_t{1} << (bits - 1)), hi = (int64_t{1} << (bits - 1)) - 1;
    std::vector<int32_t> v;
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) {
            int64_t s = f == 0 ? lo : f == 1 ? hi : f == 2 ? 0
                      : lo + (hi - lo) / frames * f + c * 3;
            if (c == 1 && f < 3) s = f == 0 ? hi : f == 1 ? lo : -1;
            v.push_back(int32_t(uint32_t(uint64_t(s) << (32 - bits))));
        }
    return v;
}

// [SECTION] import

TEST_F(SoundFileTest, SamplesOfEverySizeComeInAsTheIntegersTheyAre) {
    struct Case {
        const char *ext;
        int bits, channels;
    } const cases[] = {{"wav", 8, 1},  {"wav", 8, 2},  {"wav", 16, 1}, {"wav", 16, 2},
                       {"wav", 24, 1}, {"wav", 24, 2}, {"wav", 32, 1}, {"wav", 32, 2},
                       {"aiff", 16, 2}, {"aiff", 8, 1}, {"flac", 24, 2}, {"flac", 16, 1}};
    const int frames = 1000;
    for (const Case &c : cases) {
        const std::string what = std::string(c.ext) + " " + std::to_string(c.bits) + "-bit, " +
                                 std::to_string(c.channels) + " channel(s)";
        const std::vector<int32_t> made = test_samples(c.bits, c.channels, frames);
        write_bytes("sf_in.raw", made.data(), made.size() * 4);
        const std::string name = "sf_made." + std::string(c.ext);
        ASSERT_EQ(in_scratch("sox -D -t raw -e signed -b 32 -L -r 8000 -c " +
                             std::to_string(c.channels) + " sf_in.raw -b " +
                             std::to_string(c.bits) + " " + name),
                  0) << what;
        const std::vector<int32_t> back = sox_samples(name);
        ASSERT_EQ(back, made) << what << ": sox writes what it was given";
        // Import... asks for a channel of a file of several; the choices are its channels.
        tabledata_importchoices choices;
        ASSERT_EQ(tabledata_importchoices_of(name.c_str(), path_getdefault(), &choices), VN_ERR_NONE) << what;
        EXPECT_TRUE(choices.sound) << what;
        EXPECT_EQ(choices.count, c.channels) << what;
        EXPECT_STREQ(choices.labels[c.channels - 1], std::to_string(c.channels).c_str()) << what;
        for (int ch = 1; ch <= c.channels; ++ch) {
            tabledata *x = store_with({7, 7});
            x->range = 55;
            ConsoleCapture console;
            ASSERT_EQ(tabledata_import(x, gensym(name.c_str()), ch == 1 ? 0 : ch, &errobj->ob),
                      VN_ERR_NONE) << what;
            std::vector<int32_t> want;
            for (int f = 0; f < frames; ++f)
                want.push_back(back[size_t(f * c.channels + ch - 1)] >> (32 - c.bits));
            EXPECT_EQ(store_values(x), want) << what << ", channel " << ch;
            EXPECT_EQ(x->range, 55) << what << ": the range is the user's";
            EXPECT_EQ(console.all(), "") << what;
            tabledata_release(x);
        }
    }
}

TEST_F(SoundFileTest, SoxSineComesInAsItsSamples) {
    ASSERT_EQ(in_scratch("sox -n -r 8000 -b 16 sf_sine.wav synth 0.5 sine 440"), 0);
    tabledata *x = store_with({1, 2, 3});
    ASSERT_EQ(tabledata_import(x, gensym("sf_sine.wav"), 0, &errobj->ob), VN_ERR_NONE);
    std::vector<int32_t> want;
    for (int32_t s : sox_samples("sf_sine.wav")) want.push_back(s >> 16);
    ASSERT_EQ(want.size(), 4000u);
    EXPECT_EQ(store_values(x), want);
    tabledata_release(x);
}

// A float file written by libsndfile itself, as sox cannot write samples past full scale.
void write_float_wav(const std::string &name, const std::vector<float> &v, int channels) {
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE *f = sf_open(scratch_file(name).c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    sf_command(f, SFC_SET_CLIPPING, nullptr, SF_FALSE);
    ASSERT_EQ(sf_writef_float(f, v.data(), sf_count_t(v.size()) / channels),
              sf_count_t(v.size()) / channels);
    sf_close(f);
}

TEST_F(SoundFileTest, FloatSamplesComeInAtFullScale) {
    // From sox: its floats, read back by sox, taken at 32-bit full scale toward zero.
    ASSERT_EQ(in_scratch("sox -n -r 8000 -e floating-point -b 32 -c 2 sf_float.wav synth 0.1 "
                         "sine 300 sine 700 vol 0.9"),
              0);
    ASSERT_EQ(sox_info("sf_float.wav", "-e"), "Floating Point PCM");
    ASSERT_EQ(in_scratch("sox sf_float.wav -t raw -e floating-point -b 32 -L sf_back.raw"), 0);
    const std::string raw = bytes_of("sf_back.raw");
    std::vector<float> floats(raw.size() / 4);
    std::memcpy(floats.data(), raw.data(), floats.size() * 4);
    ASSERT_EQ(floats.size(), 1600u);
    for (int ch : {1, 2}) {
        tabledata *x = store_with({0, 0});
        ConsoleCapture console;
        ASSERT_EQ(tabledata_import(x, gensym("sf_float.wav"), ch, &errobj->ob), VN_ERR_NONE);
        std::vector<int32_t> want;
        for (size_t f = 0; f < 800; ++f)
            want.push_back(int32_t(std::trunc(double(floats[f * 2 + size_t(ch) - 1]) * 2147483648.0)));
        EXPECT_EQ(store_values(x), want) << "channel " << ch;
        EXPECT_EQ(console.all(), "");
        tabledata_release(x);
    }
    // The ends of full scale, and past them: kept at the nearer end, with one warning.
    write_float_wav("sf_ends.wav", {-1.0f, 1.0f, 0.5f, -0.25f, 1.5f, -3.0f, 1e-10f}, 1);
    tabledata *x = store_with({0, 0});
    ConsoleCapture console;
    ASSERT_EQ(tabledata_import(x, gensym("sf_ends.wav"), 0, &errobj->ob), VN_ERR_NONE);
    EXPECT_EQ(store_values(x), (std::vector<int32_t>{INT32_MIN, INT32_MAX, 1073741824, -536870912,
                                                     INT32_MAX, INT32_MIN, 0}));
    EXPECT_EQ(console.all(), "warn t: sf_ends.wav: 2 samples beyond full scale (-1.0 to 1.0) kept "
                             "at the nearer end\n");
    tabledata_release(x);
}

TEST_F(SoundFileTest, WhatCannotComeInChangesNothing) {
    ASSERT_EQ(in_scratch("sox -n -r 8000 -b 16 -c 2 sf_two.wav synth 0.01 sine 440"), 0);
    ASSERT_EQ(in_scratch("sox -n -r 8000 -b 16 sf_one.wav synth 0.01 sine 440"), 0);
    ASSERT_EQ(in_scratch("sox -n -r 8000 -b 16 sf_empty.wav trim 0 0"), 0);
    // A WAV cut short in its header, and bytes that are neither sound nor text.
    const std::string whole = bytes_of("sf_one.wav");
    write_bytes("sf_cut.wav", whole.data(), 30);
    const unsigned char junk[] = {0x00, 0x01, 0x02, 0xfe, 0x89, 'P', 'N', 'G', 0x0d, 0x1a};
    write_bytes("sf_junk.bin", junk, sizeof junk);
    const numberfile_scale half{false, 5, -1};
    const std::vector<int32_t> before = {4, 5, 6};
    struct Case {
        const char *file;
        long channel;
        const numberfile_scale *scale;
        std::string console;
    } const cases[] = {
        {"sf_two.wav", 3, nullptr, "error t: sf_two.wav: no channel 3: the sound file has 2 channels\n"},
        {"sf_one.wav", 2, nullptr, "error t: sf_one.wav: no channel 2: the sound file has 1 channel\n"},
        {"sf_one.wav", 1, &half,
         "error t: sf_one.wav: a sound file takes a channel, not a scale (import FILE [CHANNEL])\n"},
        {"sf_empty.wav", 0, nullptr, "error t: sf_empty.wav: no frames in the sound file\n"},
        {"sf_junk.bin", 0, nullptr,
         "error t: sf_junk.bin:1:1: a NUL byte: not a text file\n"
         "error t: sf_junk.bin: neither a sound file (WAV, AIFF, FLAC, Ogg, ...) nor plain numbers\n"},
    };
    for (const Case &c : cases) {
        tabledata *x = store_with(before);
        ConsoleCapture console;
        EXPECT_NE(tabledata_import(x, gensym(c.file), c.channel, &errobj->ob, c.scale), VN_ERR_NONE)
            << c.file;
        EXPECT_EQ(store_values(x), before) << c.file;
        EXPECT_EQ(console.all(), c.console) << c.file;
        tabledata_release(x);
    }
    // A header cut short is no sound file: read as text, it holds no number.
    tabledata *x = store_with(before);
    ConsoleCapture console;
    EXPECT_NE(tabledata_import(x, gensym("sf_cut.wav"), 0, &errobj->ob), VN_ERR_NONE);
    EXPECT_EQ(store_values(x), before);
    EXPECT_NE(console.all().find("neither a sound file"), std::string::npos) << console.all();
    tabledata_release(x);
}

// [SECTION] export

TEST_F(SoundFileTest, ExportsOfEverySizeReadBackBySox) {
    vn_pathid path = vorn::path_for_folder(scratch_dir());
    struct Case {
        const char *name;
        long rate, bits;
        const char *encoding;
    } const cases[] = {
        {"sf_out8.wav", 8000, 8, "Unsigned Integer PCM"},
        {"sf_out16.wav", 44100, 16, "Signed Integer PCM"},
        {"sf_out24.wav", 48000, 24, "Signed Integer PCM"},
        {"sf_out32.wav", 96000, 32, "Signed Integer PCM"},
        {"sf_out16.aiff", 22050, 16, "Signed Integer PCM"},
        {"sf_out8.aif", 11025, 8, "Signed Integer PCM"},
        {"sf_out24.flac", 32000, 24, "FLAC"},
    };
    for (const Case &c : cases) {
        const int bits = int(c.bits);
        // Both ends of the bits' range and a spread between them: within range, so exact.
        std::vector<int32_t> values;
        for (int i = 0; i < 777; ++i) values.push_back(test_samples(bits, 1, 777)[size_t(i)] >> (32 - bits));
        tabledata *x = store_with(values);
        ConsoleCapture console;
        ASSERT_EQ(tabledata_exportsound(x, c.name, path, c.rate, c.bits, &errobj->ob), VN_ERR_NONE)
            << c.name;
        EXPECT_EQ(console.all(), "") << c.name;
        EXPECT_EQ(sox_info(c.name, "-r"), std::to_string(c.rate)) << c.name;
        EXPECT_EQ(sox_info(c.name, "-b"), std::to_string(c.bits)) << c.name;
        EXPECT_EQ(sox_info(c.name, "-c"), "1") << c.name;
        EXPECT_EQ(sox_info(c.name, "-s"), "777") << c.name;
        EXPECT_EQ(sox_info(c.name, "-e"), c.encoding) << c.name;
        std::vector<int32_t> back;
        for (int32_t s : sox_samples(c.name)) back.push_back(s >> (32 - bits));
        EXPECT_EQ(back, values) << c.name << ": sox reads what was written";
        tabledata *y = store_with({1, 1});
        ASSERT_EQ(tabledata_import(y, gensym(c.name), 0, &errobj->ob), VN_ERR_NONE) << c.name;
        EXPECT_EQ(store_values(y), values) << c.name << ": and so does import";
        tabledata_release(x);
        tabledata_release(y);
    }
}

TEST_F(SoundFileTest, ExportKeepsValuesBeyondTheBitsAtTheNearerEnd) {
    vn_pathid path = vorn::path_for_folder(scratch_dir());
    tabledata *x = store_with({40000, -32768, 32767, -32769, 5, INT32_MIN, INT32_MAX});
    ConsoleCapture console;
    ASSERT_EQ(tabledata_exportsound(x, "sf_clip.wav", path, 8000, 16, &errobj->ob), VN_ERR_NONE);
    EXPECT_EQ(console.all(), "warn t: sf_clip.wav: 4 values beyond 16 bits kept at the nearer end "
                             "(-32768 or 32767)\n");
    std::vector<int32_t> back;
    for (int32_t s : sox_samples("sf_clip.wav")) back.push_back(s >> 16);
    EXPECT_EQ(back, (std::vector<int32_t>{32767, -32768, 32767, -32768, 5, -32768, 32767}));
    // The name's end picks the form; the export's defaults are 44100 frames a second, 16 bits.
    ConsoleCapture again;
    ASSERT_EQ(tabledata_export(x, "sf_plain.WAV", path, false, &errobj->ob), VN_ERR_NONE);
    EXPECT_EQ(sox_info("sf_plain.WAV", "-r"), "44100");
    EXPECT_EQ(sox_info("sf_plain.WAV", "-b"), "16");
    EXPECT_NE(again.all().find("4 values beyond 16 bits"), std::string::npos) << again.all();
    // FLAC holds no 32-bit samples.
    ConsoleCapture refused;
    EXPECT_NE(tabledata_exportsound(x, "sf_no.flac", path, 8000, 32, &errobj->ob), VN_ERR_NONE);
    EXPECT_EQ(refused.all(), "error t: sf_no.flac: this form of sound file cannot hold 32-bit samples\n");
    EXPECT_FALSE(file_exists("sf_no.flac"));
    tabledata_release(x);
}

TEST_F(SoundFileTest, ExportThatCannotBeWrittenLeavesTheOldFileWhole) {
    vn_pathid path = vorn::path_for_folder(scratch_dir());
    ASSERT_EQ(in_scratch("sox -n -r 8000 -b 16 sf_keep.wav synth 0.01 sine 440"), 0);
    const std::string old = bytes_of("sf_keep.wav");
    std::vector<int32_t> values(100000, 1000);
    tabledata *x = store_with(values);
    vn_err err;
    ConsoleCapture console;
    {
        FileSizeLimit small(4096);
        ASSERT_TRUE(small.set);
        err = tabledata_exportsound(x, "sf_keep.wav", path, 8000, 16, &errobj->ob);
    }
    EXPECT_NE(err, VN_ERR_NONE);
    EXPECT_EQ(bytes_of("sf_keep.wav"), old);
    ASSERT_EQ(console.lines.size(), 1u) << console.all();
    EXPECT_NE(console.lines[0].text.find("sf_keep.wav"), std::string::npos) << console.all();
    tabledata_release(x);
}

// [SECTION] scaled numbers

numberfile_scale scale_of(const char *text) {
    numberfile_scale s{};
    EXPECT_TRUE(numberfile_scale_read(text, &s)) << text;
    return s;
}

TEST(NumberFileScale, ProductsAreTakenTowardZeroExactly) {
    struct Case {
        const char *text, *scale;
        std::vector<int32_t> want;
        long saturated;
    } const cases[] = {
        // 0.29 * 100 is 28.999999999999996 in doubles; the decimal's product is 29.
        {"0.29 -0.29 0.57 1.15", "100", {29, -29, 57, 115}, 0},
        {"100 7 -3", "0.29", {29, 2, 0}, 0},
        {"2.5 -2.5 0.5", "2.5", {6, -6, 1}, 0},
        {"1 2 3", "-1.5", {-1, -3, -4}, 0},
        {"1e-3 123e-5 0.000000000000000000000000009", "1e3", {1, 1, 0}, 0},
        {"0.0000305175781250000000000000001 0.000030517578125", "32768", {1, 1}, 0},
        {"0.999999999999999999999999999999 1", "0.5e1", {4, 5}, 0},
        {"3 -3", "0", {0, 0}, 0},
        {"123456789 -1e9 99999999999 0.7", "100", {INT32_MAX, INT32_MIN, INT32_MAX, 70}, 3},
        {"21474836.47 21474836.48", "100", {2147483647, INT32_MAX}, 1},
        {"7.5", "12345678901234567890e-19", {9}, 0},
    };
    for (const Case &c : cases) {
        const numberfile_scale s = scale_of(c.scale);
        numberfile_parsed got = numberfile_parse(c.text, long(std::strlen(c.text)), 0, &s);
        ASSERT_EQ(got.err, VN_ERR_NONE) << c.text;
        EXPECT_EQ(std::vector<int32_t>(got.values, got.values + got.count), c.want)
            << c.text << " times " << c.scale;
        EXPECT_EQ(got.saturated, c.saturated) << c.text << " times " << c.scale;
        sysmem_freeptr(got.values);
    }
    numberfile_scale s;
    for (const char *bad : {"", "x", "1.2.3", "12345678901234567891", "1e"})
        EXPECT_FALSE(numberfile_scale_read(bad, &s)) << bad;
}

// A decimal of sox's text form (digits, a point, perhaps an exponent) times an integer, toward
// zero: the test's own exact arithmetic.
int32_t times(const std::string &decimal, int64_t by) {
    std::string digits;
    long places = 0, exponent = 0;
    bool after = false;
    for (size_t i = 0; i < decimal.size(); ++i) {
        const char ch = decimal[i];
        if (ch == 'e' || ch == 'E') {
            exponent = std::stol(decimal.substr(i + 1));
            break;
        }
        if (ch == '.') after = true;
        else if (ch != '-' && ch != '+') {
            digits += ch;
            places += after;
        }
    }
    __int128 p = (__int128)std::stoll(digits) * by;
    for (long i = 0; i < exponent - places; ++i) p *= 10;
    for (long i = 0; i < places - exponent; ++i) p /= 10;
    return int32_t(decimal[0] == '-' ? -p : p);
}

TEST_F(SoundFileTest, SoxTextFormComesInAtTheScaleAsked) {
    // sox's header lines (`; Sample Rate 8000`) are dropped here: what comment lines are is
    // the plain reader's business, not the scale's.
    ASSERT_EQ(in_scratch("sox -n -r 8000 -b 16 sf_dat.wav synth 0.05 sine 440 vol 0.01 && "
                         "sox sf_dat.wav -t dat - | grep -v '^;' > sf_dat.dat"),
              0);
    // The second column of each sample line, as sox wrote it.
    std::vector<int32_t> want;
    std::istringstream lines(read_text_file("sf_dat.dat"));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == ';') continue;
        std::istringstream fields(line);
        std::string when, value;
        fields >> when >> value;
        want.push_back(times(value, 32767));
    }
    ASSERT_EQ(want.size(), 400u);
    const numberfile_scale s = scale_of("32767");
    tabledata *x = store_with({0, 0});
    ConsoleCapture console;
    ASSERT_EQ(tabledata_import(x, gensym("sf_dat.dat"), 2, &errobj->ob, &s), VN_ERR_NONE);
    EXPECT_EQ(store_values(x), want);
    EXPECT_EQ(console.all(), "");
    // Against the sound itself: within one of each sample (sox's text keeps 11 digits).
    std::vector<int32_t> samples;
    for (int32_t v : sox_samples("sf_dat.wav")) samples.push_back(v >> 16);
    ASSERT_EQ(samples.size(), want.size());
    for (size_t i = 0; i < samples.size(); ++i)
        EXPECT_LE(std::abs(x->values[i] - samples[i]), 1) << i;
    tabledata_release(x);
}

}  // namespace
