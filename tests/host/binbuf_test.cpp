// Message files: round trips in both forms, refusal of cut-off, garbage and oversized input,
// atomic writes, and the table handle.
#include "tests/host/support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void spit(const fs::path &p, const std::string &s) {
    std::ofstream out(p, std::ios::binary);
    out << s;
}

bool same(const vn_atom &a, const vn_atom &b) {
    if (a.a_type != b.a_type) return false;
    switch (a.a_type) {
        case VN_ATOM_INT: return a.a_w.w_long == b.a_w.w_long;
        case VN_ATOM_FLOAT:
            return std::memcmp(&a.a_w.w_float, &b.a_w.w_float, 8) == 0;  // bit for bit, sign of zero too
        case VN_ATOM_SYM: return a.a_w.w_sym == b.a_w.w_sym;
        default: return false;
    }
}

class Files : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vn_binbuf_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = vorn::path_for_folder(dir.string());
        b = binbuf_new();
    }
    void TearDown() override {
        object_free(b);
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, ec);
        fs::remove_all(dir);
    }
    // The write fails with one console line that gives the reason.
    void expect_write_fails(const char *name, vn_pathid in, const std::string &reason) {
        ConsoleCapture console;
        EXPECT_NE(binbuf_write(b, name, in, 0), VN_ERR_NONE) << name;
        ASSERT_EQ(console.lines.size(), 1u) << console.all();
        EXPECT_NE(console.lines[0].find(reason), std::string::npos) << console.lines[0];
    }
    std::vector<std::vector<vn_atom>> roundtrip(const std::vector<std::vector<vn_atom>> &msgs, short binary) {
        binbuf_set(b, nullptr, 0, nullptr);
        vn_binbuf *w = binbuf_new();
        for (auto &m : msgs) binbuf_insert(w, nullptr, (long)m.size(), const_cast<vn_atom *>(m.data()));
        EXPECT_EQ(binbuf_write(w, "rt.txt", path, binary), VN_ERR_NONE);
        object_free(w);
        EXPECT_EQ(binbuf_read(b, "rt.txt", path, 0), VN_ERR_NONE);
        return vorn::binbuf_messages(b);
    }
    fs::path dir;
    vn_pathid path;
    vn_binbuf *b;
};

TEST_F(Files, RoundTripsInBothForms) {
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<vn_atom> longrow;
    for (int i = 0; i < 1000; ++i) longrow.push_back(A((vn_int)i * 7919 - 500000));
    const std::vector<std::vector<std::vector<vn_atom>>> cases = {
        {{A("table"), A(1), A(-2), A(0)}},
        {{A(INT64_MAX), A(INT64_MIN), A((vn_int)0)}},
        {{A(0.5), A(-0.0), A(100.0), A(1e-300), A(1.7976931348623157e308), A(5e-324), A(0.1), A(inf), A(-inf)}},
        // Symbols that would read as numbers, or hold white space, ';', ',' or '\'.
        {{A("12"), A("-3"), A("1.5"), A("1e5"), A("+7"), A("a b"), A("x;y"), A(","), A("back\\slash"),
          A("tab\there"), A("line\nfeed"), A(""), A("\"\""), A("-"), A("."), A("e5"), A("inf"), A("nan")}},
        {{A("one")}, {}, {A(1), A(2)}, {A("three"), A(3.25)}},
        {longrow},
        {},
    };
    for (short binary = 0; binary <= 1; ++binary) {
        for (size_t k = 0; k < cases.size(); ++k) {
            auto got = roundtrip(cases[k], binary);
            ASSERT_EQ(got.size(), cases[k].size()) << "case " << k << " binary " << binary;
            for (size_t m = 0; m < got.size(); ++m) {
                ASSERT_EQ(got[m].size(), cases[k][m].size()) << "case " << k << " message " << m;
                for (size_t i = 0; i < got[m].size(); ++i)
                    EXPECT_TRUE(same(got[m][i], cases[k][m][i]))
                        << "case " << k << " binary " << binary << " atom " << i << ": wrote "
                        << vorn::atom_to_text(cases[k][m][i]) << " read " << vorn::atom_to_text(got[m][i]);
            }
        }
    }
}

TEST_F(Files, TextFormIsAsDocumented) {
    vn_atom row[3] = {A(1), A(2.0), A("a b")};
    binbuf_insert(b, gensym("table"), 3, row);
    binbuf_insert(b, nullptr, 0, nullptr);
    ASSERT_EQ(binbuf_write(b, "t.txt", path, 0), VN_ERR_NONE);
    EXPECT_EQ(slurp(dir / "t.txt"), "table 1 2. a\\ b;\n;\n");
    // Long messages wrap near 80 columns with no line longer than that.
    std::vector<vn_atom> many(200, A(123456));
    binbuf_set(b, nullptr, 200, many.data());
    ASSERT_EQ(binbuf_write(b, "w.txt", path, 0), VN_ERR_NONE);
    std::string text = slurp(dir / "w.txt");
    std::vector<size_t> widths;
    for (size_t start = 0, nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        widths.push_back(nl - start);
    ASSERT_GT(widths.size(), 10u);
    for (size_t i = 0; i + 1 < widths.size(); ++i) {
        EXPECT_LE(widths[i], 80u);
        EXPECT_GT(widths[i], 80u - 7u);  // filled: another "123456" would not have fitted
    }
}

TEST_F(Files, ReaderAcceptsNumbersAndWordsAsWritten) {
    struct {
        const char *text;
        const char *expect;  // atoms_to_text of the one message, types shown by atom_to_text
        int types;           // the type of the first atom
    } cases[] = {
        {"5;", "5", VN_ATOM_INT},
        {"+5;", "5", VN_ATOM_INT},
        {"-0;", "0", VN_ATOM_INT},
        {"99999999999999999999;", "1e+20", VN_ATOM_FLOAT},  // too big for 64 bits: a float
        {"1.;", "1.", VN_ATOM_FLOAT},
        {".5;", "0.5", VN_ATOM_FLOAT},
        {"2e3;", "2000.", VN_ATOM_FLOAT},
        {"1e;", "1e", VN_ATOM_SYM},
        {"+-5;", "+-5", VN_ATOM_SYM},
        {"1-2;", "1-2", VN_ATOM_SYM},
        {"\\5;", "5", VN_ATOM_SYM},
        {"a\\;b;", "a;b", VN_ATOM_SYM},
        {"  x\t\r\n y ;", "x y", VN_ATOM_SYM},
    };
    for (auto &c : cases) {
        spit(dir / "r.txt", c.text);
        ASSERT_EQ(binbuf_read(b, "r.txt", path, 0), VN_ERR_NONE) << c.text;
        long argc;
        vn_atom *argv;
        ASSERT_EQ(binbuf_getmessage(b, 0, &argc, &argv), VN_ERR_NONE);
        EXPECT_EQ(vorn::atoms_to_text(argc, argv), c.expect) << c.text;
        EXPECT_EQ(argv[0].a_type, c.types) << c.text;
    }
}

TEST_F(Files, RefusesCutOffGarbageAndOversizedInputAndKeepsTheBuffer) {
    vn_atom keep = A("kept");
    binbuf_set(b, nullptr, 1, &keep);
    std::string good_binary;
    {
        vn_binbuf *w = binbuf_new();
        vn_atom v[3] = {A("table"), A(1), A(2.5)};
        binbuf_insert(w, nullptr, 3, v);
        binbuf_write(w, "g.bin", path, 1);
        object_free(w);
        good_binary = slurp(dir / "g.bin");
    }
    std::vector<std::pair<std::string, std::string>> bad = {
        {"cut text", "table 1 2 3"},
        {"trailing backslash", "table 1 2\\"},
        {"binary garbage", std::string("\x01\x02\xff\x00garbage\x7f;", 13)},
        {"unknown type", std::string("VNBIN1\r\n\x09", 9)},
        {"huge symbol length", std::string("VNBIN1\r\n\x03\xff\xff\xff\x7f", 13)},
    };
    for (size_t cut = 9; cut < good_binary.size(); ++cut)
        bad.push_back({"binary cut at " + std::to_string(cut), good_binary.substr(0, cut)});
    for (auto &[what, content] : bad) {
        spit(dir / "bad", content);
        EXPECT_NE(binbuf_read(b, "bad", path, 0), VN_ERR_NONE) << what;
        auto msgs = vorn::binbuf_messages(b);
        ASSERT_EQ(msgs.size(), 1u) << what;
        EXPECT_EQ(vorn::atoms_to_text(1, msgs[0].data()), "kept") << what;
    }
    // A sparse file beyond the size limit is refused without being read.
    {
        std::ofstream big(dir / "big");
        big.seekp((1ll << 30) + 10);
        big << ';';
    }
    EXPECT_NE(binbuf_read(b, "big", path, 0), VN_ERR_NONE);
    EXPECT_NE(binbuf_read(b, "missing", path, 0), VN_ERR_NONE);
    EXPECT_NE(binbuf_read(b, "bad", 999, 0), VN_ERR_NONE);  // unknown folder
    EXPECT_EQ(vorn::binbuf_messages(b).size(), 1u);
}

TEST_F(Files, FailedWriteKeepsTheOldFileAndSaysWhy) {
    vn_atom v = A(1);
    binbuf_set(b, gensym("table"), 1, &v);
    ASSERT_EQ(binbuf_write(b, "keep.txt", path, 0), VN_ERR_NONE);
    std::string before = slurp(dir / "keep.txt");
    // A file-size limit makes the write itself fail part way (for root too).
    std::vector<vn_atom> many(2000, A(1234567));
    binbuf_set(b, gensym("table"), (long)many.size(), many.data());
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    // The host itself keeps the signal from ending the program.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ConsoleCapture console;
    vn_err err = binbuf_write(b, "keep.txt", path, 0);
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_NE(err, VN_ERR_NONE);
    EXPECT_EQ(slurp(dir / "keep.txt"), before);
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_NE(console.lines[0].find("keep.txt"), std::string::npos) << console.lines[0];
    EXPECT_NE(console.lines[0].find(std::strerror(EFBIG)), std::string::npos) << console.lines[0];
    size_t others = 0;
    for (auto &e : fs::directory_iterator(dir)) others += e.path().filename() != "keep.txt";
    EXPECT_EQ(others, 0u);  // no temporary left behind
    // Without the limit the same buffer is written whole.
    EXPECT_EQ(binbuf_write(b, "keep.txt", path, 0), VN_ERR_NONE);
    EXPECT_GT(slurp(dir / "keep.txt").size(), 4096u);
}

// What lies in the folder besides the names given.
std::vector<std::string> others(const fs::path &dir, const std::vector<std::string> &known) {
    std::vector<std::string> out;
    for (auto &e : fs::directory_iterator(dir)) {
        std::string n = e.path().filename().string();
        if (std::find(known.begin(), known.end(), n) == known.end()) out.push_back(n);
    }
    return out;
}

// Both ways of writing: an unnamed file linked into place, and the named temporary of file
// systems without unnamed files.
class Writes : public Files, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        Files::SetUp();
        vorn::write_use_unnamed(GetParam());
        vn_atom v[3] = {A(1), A(2), A(3)};
        binbuf_set(b, gensym("table"), 3, v);
    }
    void TearDown() override {
        vorn::write_use_unnamed(true);
        Files::TearDown();
    }
};
INSTANTIATE_TEST_SUITE_P(Ways, Writes, ::testing::Values(true, false),
                         [](const auto &info) { return info.param ? "unnamed" : "named"; });

TEST_P(Writes, OnlyRegularFilesAreReplaced) {
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
    fs::create_directory(dir / "folder");
    for (const char *name : {"fifo", "folder"}) {
        ConsoleCapture console;
        EXPECT_EQ(binbuf_write(b, name, path, 0), VN_ERR_IO) << name;
        ASSERT_EQ(console.lines.size(), 1u) << name;
        EXPECT_EQ(console.lines[0], "error: could not write \"" + (dir / name).string() + "\": not a regular file");
    }
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
    EXPECT_EQ(others(dir, {"fifo", "folder"}), std::vector<std::string>{});
}

TEST_P(Writes, ALinkIsWrittenThroughToItsTarget) {
    fs::create_directory(dir / "real");
    spit(dir / "real" / "t.txt", "old;\n");
    fs::permissions(dir / "real" / "t.txt", fs::perms(0640));
    fs::create_symlink("real/t.txt", dir / "link.txt");        // relative to the link's folder
    fs::create_symlink("link.txt", dir / "chain.txt");         // a link to a link
    fs::create_symlink(dir / "real" / "new.txt", dir / "ahead.txt");  // to a file not there yet
    for (const char *name : {"ahead.txt", "link.txt", "chain.txt"}) {
        spit(dir / "real" / "t.txt", "old;\n");
        EXPECT_EQ(binbuf_write(b, name, path, 0), VN_ERR_NONE) << name;
        EXPECT_TRUE(fs::is_symlink(dir / name)) << name;
        EXPECT_EQ(slurp(dir / name), "table 1 2 3;\n") << name;
    }
    EXPECT_EQ(slurp(dir / "real" / "t.txt"), "table 1 2 3;\n");
    EXPECT_EQ(fs::status(dir / "real" / "t.txt").permissions(), fs::perms(0640));  // kept
    EXPECT_EQ(others(dir, {"real", "link.txt", "chain.txt", "ahead.txt"}), std::vector<std::string>{});
    EXPECT_EQ(others(dir / "real", {"t.txt", "new.txt"}), std::vector<std::string>{});
    // A loop of links is refused with its reason.
    fs::create_symlink("loop2", dir / "loop1");
    fs::create_symlink("loop1", dir / "loop2");
    expect_write_fails("loop1", path, std::strerror(ELOOP));
}

// Refused as opening for writing refuses it. Root may write anything, so the check runs in a
// child that gives up root first.
TEST_P(Writes, AFileTheUserMayNotWriteIsRefused) {
    spit(dir / "ro.txt", "old;\n");
    fs::permissions(dir / "ro.txt", fs::perms(0444));
    fs::permissions(dir, fs::perms(0777));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && setuid(65534) != 0) _exit(10);
        ConsoleCapture console;
        if (binbuf_write(b, "ro.txt", path, 0) == VN_ERR_NONE) _exit(11);
        if (console.lines.size() != 1 || console.lines[0].find(std::strerror(EACCES)) == std::string::npos) _exit(12);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(slurp(dir / "ro.txt"), "old;\n");
    EXPECT_EQ(others(dir, {"ro.txt"}), std::vector<std::string>{});
}

// Names up to the longest a folder entry can have, new and replaced.
TEST_P(Writes, LongestNamesAreWrittenWithNothingLeftBeside) {
    for (size_t len : {246, 250, 255}) {
        std::string name(len, 'n');
        for (int round = 0; round < 2; ++round) {
            ConsoleCapture console;
            EXPECT_EQ(binbuf_write(b, name.c_str(), path, 0), VN_ERR_NONE) << len << console.all();
            EXPECT_EQ(slurp(dir / name), "table 1 2 3;\n") << len;
        }
        EXPECT_EQ(others(dir, {name}), std::vector<std::string>{}) << len;
        fs::remove(dir / name);
    }
}

// A write killed part way leaves the folder as it was: no file, or the whole file, and no
// temporary beside it. (The named way cannot promise this; it is the fallback.)
TEST_F(Files, AKilledWriteLeavesNoTemporary) {
    std::vector<vn_atom> many(4'000'000, A(1234567));
    binbuf_set(b, gensym("table"), (long)many.size(), many.data());
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(binbuf_write(b, "whole.txt", path, 0), VN_ERR_NONE);
    auto took = std::chrono::steady_clock::now() - start;
    uintmax_t whole = fs::file_size(dir / "whole.txt");
    fs::remove(dir / "whole.txt");
    // Killed early, in the middle and near the end of a write.
    for (double part : {0.2, 0.5, 0.9, 1.5}) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            binbuf_write(b, "big.txt", path, 0);
            pause();
        }
        std::this_thread::sleep_for(took * part);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        EXPECT_EQ(others(dir, {"big.txt"}), std::vector<std::string>{}) << part;
        if (fs::exists(dir / "big.txt")) {
            EXPECT_EQ(fs::file_size(dir / "big.txt"), whole) << part;
        }
        fs::remove(dir / "big.txt");
    }
}

// Patchers and message files are read whole: a FIFO is refused at once instead of waiting
// for a writer, a device instead of reading without end, a file over 1 GiB before reading.
TEST_F(Files, WholeFileReadsRefuseWhatIsNotARegularFile) {
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
    {
        std::ofstream big(dir / "big");
        big.seekp((1ll << 30) + 1);
        big << 'x';
    }
    spit(dir / "small", "x;\n");
    struct Case {
        std::string file, error;
    } cases[] = {
        {(dir / "fifo").string(), "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {dir.string(), "not a regular file"},
        {(dir / "big").string(), "larger than 1 GiB"},
        {(dir / "missing").string(), std::strerror(ENOENT)},
    };
    for (const Case &c : cases) {
        std::string data = "before", why;
        EXPECT_FALSE(vorn::read_whole_file(c.file, data, &why)) << c.file;
        EXPECT_EQ(why, c.error) << c.file;
    }
    std::string data, why;
    EXPECT_TRUE(vorn::read_whole_file((dir / "small").string(), data, &why)) << why;
    EXPECT_EQ(data, "x;\n");
}

TEST_F(Files, WriteIntoAMissingFolderFailsWithTheReason) {
    expect_write_fails("x.txt", vorn::path_for_folder((dir / "gone").string()), std::strerror(ENOENT));
}

TEST_F(Files, UnwritableAtomsAreRefusedWithoutTouchingTheFile) {
    spit(dir / "o.txt", "old;\n");
    vn_atom v[2] = {A(1), A(std::numeric_limits<double>::quiet_NaN())};
    binbuf_set(b, nullptr, 2, v);
    ConsoleCapture console;
    EXPECT_NE(binbuf_write(b, "o.txt", path, 0), VN_ERR_NONE);
    atom_setobj(&v[1], b);
    binbuf_set(b, nullptr, 2, v);
    EXPECT_NE(binbuf_write(b, "o.txt", path, 1), VN_ERR_NONE);
    EXPECT_EQ(slurp(dir / "o.txt"), "old;\n");
    EXPECT_EQ(console.lines.size(), 2u) << console.all();
}

TEST_F(Files, TableHandleConvertsValues) {
    // Each value as a message reads it: atom_getlong (a float toward zero, saturating, NaN
    // as 0), then the low 32 bits.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    vn_atom v[9] = {A("table"), A(5),     A((vn_int)0x1'0000'0007), A(-2.9), A(1e12),
                    A(-1e12),   A(1e26),  A(nan),                   A(2.5)};
    binbuf_set(b, nullptr, 9, v);
    vn_handle h;
    long n;
    ASSERT_EQ(binbuf_gethandle(b, gensym("table"), &h, &n), VN_ERR_NONE);
    ASSERT_EQ(n, 8);
    ASSERT_EQ(sysmem_handlesize(h), 32);
    int32_t got[8];
    std::memcpy(got, *h, sizeof got);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(got[i], (int32_t)(uint32_t)(uint64_t)atom_getlong(&v[i + 1])) << i;
    EXPECT_EQ(got[0], 5);
    EXPECT_EQ(got[1], 7);  // low 32 bits
    EXPECT_EQ(got[2], -2);
    EXPECT_EQ(got[3], -727379968);  // 10^12 in its low 32 bits
    EXPECT_EQ(got[4], 727379968);
    EXPECT_EQ(got[5], -1);  // saturated at 2^63 - 1
    EXPECT_EQ(got[6], 0);
    EXPECT_EQ(got[7], 2);
    // Back into a buffer, appended to the last message.
    vn_binbuf *c = binbuf_new();
    binbuf_insert(c, gensym("table"), 0, nullptr);
    EXPECT_EQ(binbuf_inshandle(c, h, 8), VN_ERR_NONE);
    EXPECT_EQ(binbuf_inshandle(c, h, 9), VN_ERR_BAD_ARG);
    auto msgs = vorn::binbuf_messages(c);
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(vorn::atoms_to_text((long)msgs[0].size(), msgs[0].data()),
              "table 5 7 -2 -727379968 727379968 -1 0 2");
    sysmem_freehandle(h);
    object_free(c);

    struct {
        std::vector<vn_atom> atoms;
        vn_err expect;
    } refused[] = {
        {{A("other"), A(1)}, VN_ERR_FORMAT},
        {{A("table"), A("x")}, VN_ERR_FORMAT},
        {{A(1)}, VN_ERR_FORMAT},
    };
    for (auto &r : refused) {
        binbuf_set(b, nullptr, (long)r.atoms.size(), r.atoms.data());
        h = reinterpret_cast<vn_handle>(&n);
        EXPECT_EQ(binbuf_gethandle(b, gensym("table"), &h, &n), r.expect);
        EXPECT_EQ(h, nullptr);
    }
    vn_atom kw = A("table");
    binbuf_set(b, nullptr, 1, &kw);
    EXPECT_EQ(binbuf_gethandle(b, gensym("table"), &h, &n), VN_ERR_NONE);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(n, 0);
}

// A store keeps its values in a plain sysmem pointer; the address of that pointer serves as
// a handle, sized by the pointer, and a short block is still refused.
TEST_F(Files, InsHandleTakesASysmemPointerHeldInPlace) {
    int32_t vals[3] = {-7, 0, 2147483647};
    auto *block = reinterpret_cast<int32_t *>(sysmem_newptr(sizeof vals));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, vals, sizeof vals);
    vn_handle h = reinterpret_cast<vn_handle>(&block);
    vn_binbuf *c = binbuf_new();
    binbuf_set(c, gensym("table"), 0, nullptr);
    EXPECT_EQ(binbuf_inshandle(c, h, 4), VN_ERR_BAD_ARG);
    EXPECT_EQ(binbuf_inshandle(c, h, 3), VN_ERR_NONE);
    auto msgs = vorn::binbuf_messages(c);
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(vorn::atoms_to_text((long)msgs[0].size(), msgs[0].data()), "table -7 0 2147483647");
    int32_t *none = nullptr;
    EXPECT_EQ(binbuf_inshandle(c, reinterpret_cast<vn_handle>(&none), 1), VN_ERR_BAD_ARG);
    object_free(c);
    sysmem_freeptr(block);
}

TEST(MessageText, ParsesMessagesAndReportsFaults) {
    std::vector<std::vector<vn_atom>> out;
    std::string err;
    ASSERT_TRUE(vorn::text_to_messages("a 1; b 2.5 c", out, &err));  // a last message needs no ';' here
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(vorn::atoms_to_text((long)out[1].size(), out[1].data()), "b 2.5 c");
    EXPECT_FALSE(vorn::text_to_messages("a\\", out, &err));
    EXPECT_FALSE(err.empty());
    EXPECT_EQ(vorn::messages_to_text({{A("x"), A(1)}, {A(2.0)}}), "x 1;\n2.;\n");
}

TEST(MessageText, ReservesTheAtomsOnceAndExactlyForPlainText) {
    // What the reader reserves before it reads: exactly the atoms of text without escapes,
    // however it is spaced; no fewer than there are where escapes join words.
    struct Case {
        const char *text;
        size_t atoms, messages;
        bool exact;
    };
    const Case kCases[] = {
        {"table 1 2 3;\n", 4, 1, true},
        {"  1\t\t-2 ,3;;\r\n x ;", 5, 3, true},
        {",,;,", 3, 2, true},
        {"a\\ b c\\;d;", 2, 1, false},
        {"", 0, 0, true},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.text);
        vorn::Messages m;
        std::string err;
        ASSERT_TRUE(vorn::parse_text(c.text, std::strlen(c.text), false, m, &err)) << err;
        EXPECT_EQ(m.atoms.size(), c.atoms);
        EXPECT_EQ(m.ends.size(), c.messages);
        if (c.exact) EXPECT_EQ(m.atoms.capacity(), c.atoms);
        else EXPECT_GE(m.atoms.capacity(), c.atoms);
    }
}

}  // namespace
