// numberfile_test.cpp: plain-number files at the store: import of what other programs write
// (each separator, headers, columns of CSV and TSV, quotes, decimals and exponents, words,
// short rows, values past 32 bits, large files), export and back, failures part way.
#include "tests/storage/support.h"

#include "storage/numberfile.h"

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Checks the import and export of plain-number files against real files in a scratch folder, then
// the parser alone on text in memory. The fixture gives each test a listener for error lines and
// clears dialog answers and injected allocation failures. A typical test writes a file, makes a
// store with known values, imports through tabledata_import, and compares the error code, the
// table and the exact console text. A failed import has to leave the table as it was. The tests
// make and release their own stores; those without the fixture call numberfile_parse and
// numberfile_firstrow directly.
class NumberFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        storage_setup();
        scratch_dir();
        vorn::dialog_clear();
        errobj = listener_new();
        // The name shows up in the expected lines as the "t" of "error t: ...".
        vorn::object_set_scriptname(&errobj->ob, "t");
    }
    void TearDown() override {
        // Comes first, so that a failure still armed by a test that stopped early cannot hit the
        // cleanup or the next test.
        vorn::mem_fail_nth(0);
        vorn::dialog_clear();
        object_free(&errobj->ob);
    }
    Listener *errobj = nullptr;
};

// Every element is 9 so that leftovers are easy to see: a file with the single value 42 is
// expected to give {42, 9}, a table of two whose second value was there before.
const std::vector<int32_t> kBefore = {9, 9, 9, 9, 9};

// What a file with a NUL says after where the NUL is: it is no sound file either.
const std::string kNeither = "error t: FILE: neither a sound file (WAV, AIFF, FLAC, Ogg, ...) nor plain numbers\n";

std::string repeat(const std::string &piece, int n) {
    std::string s;
    for (int i = 0; i < n; i++) s += piece;
    return s;
}

// [SECTION] what import reads

TEST_F(NumberFileTest, FilesOfOtherProgramsGiveTheirNumbers) {
    // Contents that hold a NUL are built with an explicit length, since a string made from the
    // bare literal would end at the NUL: "1\n2\0x\n" needs its 6. Positions in the console text
    // count characters from 1, not bytes: a NUL after "# " and one two-byte character is the fifth
    // byte but stands at column 4.
    struct Case {
        const char *what;
        std::string content;
        // 0 takes the numbers of all fields, and 1 or more takes that field of each row. An
        // "index,value" header is the exception: with 0 it gives the second column only, so 0,10
        // and 1,20 become {10, 20}, while the same rows under "name,value" become {0, 10, 1, 20}.
        long column;
        std::vector<int32_t> table;  // the table after; kBefore when nothing changes
        std::string console;         // with FILE for the file's name
    } const cases[] = {
        {"spaces", "1 2  3\n", 0, {1, 2, 3}, ""},
        {"tabs", "1\t2\t\t3", 0, {1, 2, 3}, ""},
        {"commas", "1,2,3\n", 0, {1, 2, 3}, ""},
        {"semicolons", "1;2;3;\n", 0, {1, 2, 3}, ""},
        {"line ends, as seq writes", "1\n2\n3\n", 0, {1, 2, 3}, ""},
        {"CRLF", "1\r\n2\r\n3\r\n", 0, {1, 2, 3}, ""},
        {"blank lines", "\n\n1\n\n\n2\n", 0, {1, 2}, ""},
        {"a header", "value\n4\n5\n", 0, {4, 5}, ""},
        {"a header of fields", "name,value\r\n0,10\r\n1,20\r\n", 0, {0, 10, 1, 20}, ""},
        {"export's own CSV: its value column", "index,value\r\n0,10\r\n1,20\r\n", 0, {10, 20}, ""},
        {"a byte-order mark and a header", "\xEF\xBB\xBFvalue\n1\n2\n", 0, {1, 2}, ""},
        {"a CSV column", "index,value\n0,10\n1,-20\n2,30\n", 2, {10, -20, 30}, ""},
        {"a TSV column", "a\tb\n1\t2\n3\t4\n", 1, {1, 3}, ""},
        {"a column of spaced fields", "1 2\n  3   4\n", 2, {2, 4}, ""},
        {"spaces around CSV fields", "1 , 2\n3 ,4 \n", 2, {2, 4}, ""},
        {"a text field holding spaces", "New York,5\nSan Jose,7\n", 2, {5, 7}, ""},
        {"quoted CSV fields", "\"name\",\"score\"\n\"a\",\"7\"\n\"b, c\",\" 8 \"\n", 2, {7, 8}, ""},
        {"quoted numbers", "\"1\",\"2.5\" \"-3\"\n", 0, {1, 2, -3}, ""},
        {"exponents", "1e3 2.5E2 -1e-1 1.5e+1 0.05e3\n", 0, {1000, 250, 0, 15, 50}, ""},
        {"decimals toward zero", "-2.5 -0.9 2.9999999999999999999 .5 7. +4\n", 0,
         {-2, 0, 2, 0, 7, 4}, ""},
        {"one value", "42\n", 0, {42, 9}, ""},
        {"digits of every length", "7 65 -4321 12345678 -123456789 0000000000000000000042 00000012\n",
         0, {7, 65, -4321, 12345678, -123456789, 42, 12}, ""},
        {"an empty file", "", 0, kBefore, "error t: FILE: no numbers in the file\n"},
        {"only a header", "index,value\n", 0, kBefore, "error t: FILE: no numbers in the file\n"},
        {"a file of words", "alpha beta\ngamma delta\n", 0, kBefore,
         "error t: FILE:2:1: \"gamma\" is not a number\n"},
        {"a bad word on line 3 column 5", "1\n2\n3 4 x5 6\n", 0, kBefore,
         "error t: FILE:3:5: \"x5\" is not a number\n"},
        {"a word glued to a number", "1 2 3k\n", 0, kBefore,
         "error t: FILE:1:5: \"3k\" is not a number\n"},
        {"columns count characters", "1\n\xC3\xA9 2\n", 0, kBefore,
         "error t: FILE:2:1: \"\xC3\xA9\" is not a number\n"},
        {"a word in the column", "x,1\ny,oops\n", 2, kBefore,
         "error t: FILE:2:3: \"oops\" is not a number\n"},
        {"a number with two points", "1\n1.2.3\n", 0, kBefore,
         "error t: FILE:2:1: \"1.2.3\" is not a number\n"},
        {"a long word is cut", "1\n" + std::string(40, 'w') + "\n", 0, kBefore,
         "error t: FILE:2:1: \"" + std::string(32, 'w') + "...\" is not a number\n"},
        {"a row short of the column", "a,b,c\n1,2,3\n4,5\n6,7,8\n", 3, {3, 8},
         "warn t: FILE: 1 row without column 3 skipped\n"},
        {"empty cells are no value", "1\t\t3\n4\t5\t6\n7\t\t\n", 2, {5, 9},
         "warn t: FILE: 2 rows without column 2 skipped\n"},
        {"no row has the column", "1\n2\n", 2, kBefore,
         "error t: FILE: no row has a value in column 2\n"},
        // What other programs write that a first reading took wrongly.
        {"pandas: a series, its index unnamed", ",0\n0,5\n1,7\n", 2, {5, 7}, ""},
        {"pandas: a frame, every number", ",0,1\n0,3,4\n1,5,6\n", 0, {0, 3, 4, 1, 5, 6}, ""},
        {"pandas: quoted, as R writes it", "\"\",\"0\"\n\"1\",\"8\"\n", 2, {8, 9}, ""},
        {"semicolons with decimal commas", "a;b\n0,5;3\n1,5;-2,75\n12,9;4\n", 0,
         {0, 3, 1, -2, 12, 4}, ""},
        {"semicolons with decimal commas, a column", "0,5;3,9\r\n-7,25;1e3\r\n", 2, {3, 1000}, ""},
        {"semicolons with quoted decimal commas", "\"x\";\"y\"\n\"1,5\";\"22,5\"\n", 0, {1, 22}, ""},
        {"semicolons: other commas still separate", "1;2\n3,x;4\n", 0, kBefore,
         "error t: FILE:2:3: \"x\" is not a number\n"},
        {"no semicolons: commas separate", "0,5\n1,5\n", 0, {0, 5, 1, 5}, ""},
        {"numpy's header is a comment", "# x y\n1.500000000000000000e+00 -2.5e+00\n", 0, {1, -2}, ""},
        {"sox's .dat lines", "; Sample Rate 8000\n; Channels 1\n               0   0.5 \n   0.000125  -0.25 \n",
         2, {0, 0}, ""},
        {"comments wherever they stand", "1\n# two\n3\n;x;5\n  # indented\n\t;\n4\n", 0, {1, 3, 4}, ""},
        {"comments in a column", "a,b\n1,2\n#3,4\n5,6\n", 2, {2, 6}, ""},
        {"a # inside a line is a word", "1 #2\n", 0, kBefore, "error t: FILE:1:3: \"#2\" is not a number\n"},
        {"a NUL on a later line", std::string("1\n2\0x\n", 6), 0, kBefore, "error t: FILE:2:2: a NUL byte: not a text file\n" + kNeither},
        {"a NUL in the first line", std::string("1 \0 2\n3\n", 8), 0, kBefore,
         "error t: FILE:1:3: a NUL byte: not a text file\n" + kNeither},
        {"a NUL in a comment", std::string("# \xC3\xA9\0\n1\n", 8), 0, kBefore,
         "error t: FILE:1:4: a NUL byte: not a text file\n" + kNeither},
        {"a NUL in a column not read", std::string("1,\0\n", 4), 1, kBefore,
         "error t: FILE:1:3: a NUL byte: not a text file\n" + kNeither},
        // A word is shown cut at 32 characters of any bytes, within the line it makes.
        {"a long word of continuation bytes", "1\n" + std::string(5000, '\x9d') + "\n", 0, kBefore,
         "error t: FILE:2:1: \"" + std::string(32, '?') + "...\" is not a number\n"},
        {"a long word of two-byte characters", "1\n" + repeat("\xC3\xA9", 40) + "\n", 0, kBefore,
         "error t: FILE:2:1: \"" + repeat("\xC3\xA9", 32) + "...\" is not a number\n"},
        {"a long word of four-byte characters", "1\n" + repeat("\xF0\x9F\x8E\xB5", 40) + "\n", 0, kBefore,
         "error t: FILE:2:1: \"" + repeat("\xF0\x9F\x8E\xB5", 32) + "...\" is not a number\n"},
        {"a character cut short", "1\nx\xE2\x82y\n", 0, kBefore,
         "error t: FILE:2:1: \"x??y\" is not a number\n"},
        {"values past 32 bits",
         "2147483648 -2147483649 99999999999999999999 1e10 2147483647 -2147483648 "
         "-123456789012345678\n",
         0, {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN},
         "warn t: FILE: 5 values beyond 32 bits kept at the nearer end (-2147483648 or 2147483647)\n"},
    };
    int k = 0;
    for (const Case &c : cases) {
        const std::string file = "nf_case" + std::to_string(k++) + ".txt";
        write_text_file(file, c.content);
        tabledata *x = store_with(kBefore);
        // A name set beforehand lets the check below notice an import that overwrites or clears
        // it.
        std::snprintf(x->filename, sizeof x->filename, "earlier.txt");
        ConsoleCapture console;
        vn_err err = tabledata_import(x, gensym(file.c_str()), c.column, &errobj->ob);
        EXPECT_EQ(store_values(x), c.table) << c.what;
        // Success is inferred from the table, so a case that should succeed cannot expect five 9s:
        // it would be taken for a failure.
        EXPECT_EQ(err == VN_ERR_NONE, c.table != kBefore) << c.what;
        std::string expected = c.console;
        // Runs until no FILE is left, as the NUL cases name the file on two lines. It ends because
        // the names put in hold no upper-case FILE.
        for (size_t at; (at = expected.find("FILE")) != std::string::npos;) expected.replace(at, 4, file);
        EXPECT_EQ(console.all(), expected) << c.what;
        EXPECT_STREQ(x->filename, "earlier.txt") << c.what << ": a plain-number file is no table file";
        tabledata_release(x);
    }
}

TEST_F(NumberFileTest, MillionLineFile) {
    std::string text;
    // Runs from -3500000 to 3499993 with 0 at index 500000, so both signs occur and every value
    // differs from its neighbours and fits 32 bits.
    for (int i = 0; i < 1000000; i++) text += std::to_string(i * 7 - 3500000) + "\n";
    write_text_file("nf_million.txt", text);
    tabledata *x = store_with({1, 2});
    ConsoleCapture console;
    ASSERT_EQ(tabledata_import(x, gensym("nf_million.txt"), 0, &errobj->ob), VN_ERR_NONE);
    ASSERT_EQ(x->size, 1000000);
    for (int i : {0, 1, 499999, 999999}) EXPECT_EQ(x->values[i], i * 7 - 3500000) << i;
    EXPECT_EQ(console.all(), "");
    tabledata_release(x);
}

TEST_F(NumberFileTest, FilesThatCannotBeReadChangeNothing) {
    // Each says why, as export says it: a folder, a FIFO (not waited on) and a device are no
    // regular files; a file over 1 GiB is refused unread.
    std::filesystem::create_directories(scratch_file("nf_folder.txt"));
    ASSERT_EQ(mkfifo(scratch_file("nf_fifo.txt").c_str(), 0600), 0);
    // The comma operator creates the empty file before resize_file extends it to 1073741825 bytes,
    // one past the limit. The test writes no data for that length.
    std::filesystem::resize_file(
        (write_text_file("nf_huge.txt", ""), scratch_file("nf_huge.txt")), (1ull << 30) + 1);
    tabledata *x = store_with(kBefore);
    ConsoleCapture console;
    for (const char *name : {"nf_nosuch.txt", "nf_folder.txt", "nf_fifo.txt", "/dev/zero", "nf_huge.txt"})
        EXPECT_NE(tabledata_import(x, gensym(name), 0, &errobj->ob), VN_ERR_NONE) << name;
    // An empty name makes import ask through the file dialog, and the queued cancel answers it.
    // That is an error code too, but without a console line: the five lines expected below belong
    // to the five names above.
    vorn::dialog_queue_cancel();
    EXPECT_NE(tabledata_import(x, empty_symbol(), 0, &errobj->ob), VN_ERR_NONE);
    EXPECT_EQ(store_values(x), kBefore);
    EXPECT_EQ(console.all(), "error t: nf_nosuch.txt: file not found\n"
                             "error t: nf_folder.txt: not a regular file\n"
                             "error t: nf_fifo.txt: not a regular file\n"
                             "error t: /dev/zero: not a regular file\n"
                             "error t: nf_huge.txt: larger than 1 GiB\n");
    std::filesystem::remove(scratch_file("nf_huge.txt"));
    tabledata_release(x);
}

// The fuzzer's first find: a word of bytes that continue no character overflowed the buffer
// that shows it. The harness's first byte chooses the column, the rest is the file.
TEST_F(NumberFileTest, TheFuzzersCrashInputIsAnErrorLine) {
    std::ifstream in(std::string(VORN_SOURCE_DIR) +
                         "/fuzz/corpus/fuzz_numberfile/stack-overflow-word-of-continuation-bytes",
                     std::ios::binary);
    // The parentheses around the first iterator keep this from being read as a function
    // declaration.
    const std::string input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing corpus file reads as an empty string, on which substr(1) would throw; the size
    // check stops the test first.
    ASSERT_EQ(input.size(), 167u);
    write_text_file("nf_crash.txt", input.substr(1));
    tabledata *x = store_with(kBefore);
    ConsoleCapture console;
    EXPECT_EQ(tabledata_import(x, gensym("nf_crash.txt"), input[0] % 5, &errobj->ob), VN_ERR_FORMAT);
    EXPECT_EQ(store_values(x), kBefore);
    // The word shown is 26 + 2 + 4 = 32 characters, the length at which words are cut; a byte that
    // continues no character counts as one and prints as a question mark.
    EXPECT_EQ(console.all(), "error t: nf_crash.txt:1:1: \"" + std::string(26, '?') + "[[" +
                                 std::string(4, '?') + "...\" is not a number\n" +
                                 "error t: nf_crash.txt: neither a sound file (WAV, AIFF, FLAC, Ogg, ...) nor plain numbers\n");
    tabledata_release(x);
}

TEST_F(NumberFileTest, DialogImportNamesTheChosenFile) {
    write_text_file("nf_dialog.csv", "a;b\n1;2\n3;x\n");
    tabledata *x = store_with(kBefore);
    ConsoleCapture console;
    vorn::dialog_queue_file("nf_dialog.csv");
    // The header's "b" and the 2 below it pass, and the x in the third line is reported at
    // character 3. The symbol passed is empty, so the name printed can only come from the dialog's
    // answer.
    EXPECT_NE(tabledata_import(x, empty_symbol(), 2, &errobj->ob), VN_ERR_NONE);
    EXPECT_EQ(console.all(), "error t: nf_dialog.csv:3:3: \"x\" is not a number\n");
    write_text_file("nf_dialog.csv", "a;b\n1;2\n3;4\n");
    vorn::dialog_queue_file("nf_dialog.csv");
    EXPECT_EQ(tabledata_import(x, empty_symbol(), 2, &errobj->ob), VN_ERR_NONE);
    EXPECT_EQ(store_values(x), (std::vector<int32_t>{2, 4}));
    tabledata_release(x);
}

TEST_F(NumberFileTest, AllocationFailureDuringImportLeavesTheStore) {
    std::string text = "value\n";
    // Values are written as 0.5, 1.5 up to 4999.5 and come back cut toward zero, so index 4999
    // holds 4999.
    for (int i = 0; i < 5000; i++) text += std::to_string(i) + ".5\n";
    write_text_file("nf_alloc.txt", text);
    tabledata *x = store_with(kBefore);
    // Taken after the store exists, so its own blocks belong to the baseline.
    long live = vorn::mem_live_blocks();
    long n = 1;
    // Fails the first allocation, then the second, and so on, with a fresh import each time, until
    // an import gets through. Every failed round has to leave the old values, no extra live block
    // and the one out-of-memory line.
    for (;; n++) {
        ConsoleCapture console;
        vorn::mem_fail_nth(n);
        vn_err err = tabledata_import(x, gensym("nf_alloc.txt"), 0, &errobj->ob);
        // Switched off before anything else runs, so that the checks themselves cannot meet the
        // failure.
        vorn::mem_fail_nth(0);
        if (err == VN_ERR_NONE) break;
        EXPECT_EQ(store_values(x), kBefore) << "failing allocation " << n;
        EXPECT_EQ(vorn::mem_live_blocks(), live) << "failing allocation " << n;
        EXPECT_EQ(console.all(), "error t: nf_alloc.txt: out of memory reading file\n");
        ASSERT_LT(n, 1000);
    }
    // n is now the first round that succeeded, so more than 2 means that failing allocation 1 and
    // failing allocation 2 each stopped an import.
    EXPECT_GT(n, 2) << "the import allocates the text and the values";
    ASSERT_EQ(x->size, 5000);
    EXPECT_EQ(x->values[4999], 4999);
    tabledata_release(x);
}

// [SECTION] export, and back

std::vector<int32_t> random_values(size_t n, uint32_t seed) {
    std::mt19937 g(seed);
    std::vector<int32_t> v(n);
    // The 32-bit output is taken as signed, so about half the values are negative: 4294967295
    // becomes -1.
    for (auto &x : v) x = int32_t(g());
    // Both ends of the range are forced in. Below two elements they would share one slot, or have
    // none; with n = 2 the table is just the two ends.
    if (n >= 2) {
        v[0] = INT32_MIN;
        v[n - 1] = INT32_MAX;
    }
    return v;
}

TEST_F(NumberFileTest, ExportThenImportGivesTheSameTable) {
    vn_pathid path = vorn::path_for_folder(scratch_dir());
    for (size_t n : {2u, 3u, 10u, 1000u, 1000000u}) {
        for (bool issigned : {false, true}) {
            for (bool csv : {false, true}) {
                const std::string what = std::to_string(n) + (issigned ? " signed" : " unsigned") +
                                         (csv ? " csv" : "");
                tabledata *x = store_with(random_values(n, uint32_t(n)));
                x->issigned = issigned;
                ASSERT_EQ(tabledata_export(x, "nf_round.txt", path, csv, &errobj->ob), VN_ERR_NONE) << what;
                // Differs from x in size or in values, so an import that did nothing would be
                // caught.
                tabledata *y = store_with({5, 5, 5});
                y->issigned = issigned;
                ConsoleCapture console;
                // A plain export is read whole with 0; a CSV export is read by column 2, because
                // column 1 holds the index.
                ASSERT_EQ(tabledata_import(y, gensym("nf_round.txt"), csv ? 2 : 0, &errobj->ob), VN_ERR_NONE) << what;
                EXPECT_EQ(store_values(y), store_values(x)) << what;
                // INT32_MIN and INT32_MAX are in each table, so silence also shows that the ends
                // of the range do not count as beyond 32 bits.
                EXPECT_EQ(console.all(), "") << what;
                tabledata_release(x);
                tabledata_release(y);
            }
        }
    }
}

TEST_F(NumberFileTest, ExportWritesOneValueALineOrIndexAndValue) {
    vn_pathid path = vorn::path_for_folder(scratch_dir());
    tabledata *x = store_with({3, -1, 2147483647});
    ASSERT_EQ(tabledata_export(x, "nf_lines.txt", path, false, &errobj->ob), VN_ERR_NONE);
    EXPECT_EQ(read_text_file("nf_lines.txt"), "3\n-1\n2147483647\n");
    ASSERT_EQ(tabledata_export(x, "nf_lines.csv", path, true, &errobj->ob), VN_ERR_NONE);
    EXPECT_EQ(read_text_file("nf_lines.csv"), "index,value\n0,3\n1,-1\n2,2147483647\n");
    EXPECT_STREQ(x->filename, "") << "the store's table file is not the export";
    tabledata_release(x);
}

TEST_F(NumberFileTest, ExportThatCannotBeWrittenLeavesTheOldFileWhole) {
    write_text_file("nf_keep.txt", "1\n2\n3\n");
    vn_pathid path = vorn::path_for_folder(scratch_dir());
    // Each value takes at least two bytes, a digit and its line end, so the text is 200000 bytes
    // or more, far over the limit of 4096.
    tabledata *x = store_with(random_values(100000, 3));
    // A limit on the size of files makes the write fail part way.
    vn_err err;
    ConsoleCapture console;
    {
        FileSizeLimit small(4096);
        ASSERT_TRUE(small.set);
        err = tabledata_export(x, "nf_keep.txt", path, false, &errobj->ob);
    }
    EXPECT_NE(err, VN_ERR_NONE);
    EXPECT_EQ(read_text_file("nf_keep.txt"), "1\n2\n3\n");
    ASSERT_EQ(console.lines.size(), 1u) << console.all();
    EXPECT_NE(console.lines[0].text.find("nf_keep.txt"), std::string::npos) << console.all();
    // Nothing is left beside it.
    long others = 0;
    // rfind with position 0 can match only at the start of a name, so this counts entries that
    // begin with ".vorn-"; an export that failed part way must leave none.
    for (const auto &e : std::filesystem::directory_iterator(scratch_dir()))
        others += e.path().filename().string().rfind(".vorn-", 0) == 0;
    EXPECT_EQ(others, 0);
    tabledata_release(x);
}

// [SECTION] the reader alone

TEST(NumberFileParse, ErrorsAnswerNoValuesAndWhere) {
    const std::string text = "1 2\n3 four\n";
    numberfile_parsed got = numberfile_parse(text.c_str(), long(text.size()), 0);
    EXPECT_EQ(got.err, VN_ERR_FORMAT);
    EXPECT_EQ(got.values, nullptr);
    EXPECT_EQ(got.line, 2);
    EXPECT_EQ(got.column, 3);
    EXPECT_EQ(std::string(got.word, size_t(got.wordlength)), "four");
}

// The first row of data as Import... lists it: the same rows and fields that a column reads.
TEST(NumberFileParse, FirstRowListsTheFieldsAColumnReads) {
    struct Case {
        std::string text;
        std::vector<std::string> fields;
        // In these cases it is 2 when the header is "index,value" or starts with an empty cell and
        // a row of data follows, otherwise 1, also when there is no row.
        long preselect;
        bool more;  // rows follow
    } cases[] = {
        {"index,value\n0,5\n1,6\n", {"0", "5"}, 2, true},                 // the export's own file
        {",0\n0,3.5\n1,4\n", {"0", "3.5"}, 2, true},                      // pandas: a headed index
        {"# a b\n\n1.5e+00 2.5e+01\n", {"1.5e+00", "2.5e+01"}, 1, false},  // numpy: a comment first
        {"\xEF\xBB\xBFtime;left\n\"0,5\" ; 1,25\n\n# end\n", {"0,5", "1,25"}, 1, false},  // quotes, 0,5
        {"1\t\t3\r\n4\t5\t6", {"1", "", "3"}, 1, true},                    // an empty field is a field
        {"a,b\n; sox's comment\n7, \"x, y\" ,9\n", {"7", "x, y", "9"}, 1, false},
        {"5\n6\n", {"5"}, 1, true},
        {"index,value\n", {}, 1, false},  // a header alone: no row, nothing to preselect
        {"", {}, 1, false},
        {std::string("1 2\n\0 3\n", 8), {}, 1, false},  // a NUL refuses the file, as import does
    };
    for (const Case &c : cases) {
        numberfile_field out[kNumberfileRowFields];
        long preselect = 0;
        // Starts as the opposite of what is expected, and preselect starts at 0, which no case
        // expects, so the function has to write both.
        bool more = !c.more;
        const long n = numberfile_firstrow(c.text.c_str(), long(c.text.size()), out, kNumberfileRowFields,
                                           &preselect, &more);
        std::vector<std::string> got;
        // The answer n may be larger than the room in out, so this loop needs cases with at most
        // kNumberfileRowFields fields.
        for (long i = 0; i < n; ++i) got.emplace_back(out[i].begin, size_t(out[i].length));
        EXPECT_EQ(got, c.fields) << c.text;
        EXPECT_EQ(preselect, c.preselect) << c.text;
        EXPECT_EQ(more, c.more) << c.text;
    }
    // A row longer than what is asked for answers its whole count, the first fields filled.
    std::string wide;
    for (int i = 1; i <= 100; ++i) wide += std::to_string(i) + (i < 100 ? "," : "\n");
    numberfile_field three[3];
    long preselect = 0;
    bool more = true;
    // 100 fields exist but there is room for three, so a caller must limit its reading to the room
    // it gave. With no second row, more has to turn from true to false.
    EXPECT_EQ(numberfile_firstrow(wide.c_str(), long(wide.size()), three, 3, &preselect, &more), 100);
    EXPECT_EQ(std::string(three[2].begin, size_t(three[2].length)), "3");
    EXPECT_FALSE(more);
}

TEST_F(NumberFileTest, ImportChoicesLabelTheFirstRow) {
    ConsoleCapture console;
    write_text_file("nf_choices.csv", ",0\n0,-3.5\n1,\"a very long field of words\"\n");
    tabledata_importchoices c;
    ASSERT_EQ(tabledata_importchoices_of("nf_choices.csv", path_getdefault(), &c), VN_ERR_NONE);
    EXPECT_FALSE(c.sound);
    ASSERT_EQ(c.count, 2);
    // A label is the column number, a colon and the field of the first data row, with the header's
    // cells left out. Under a header whose first cell is empty, column 2 is the one preselected.
    EXPECT_STREQ(c.labels[0], "1: 0");
    EXPECT_STREQ(c.labels[1], "2: -3.5");
    EXPECT_EQ(c.preselect, 2);
    write_text_file("nf_choices.csv", "1,\"a very long field of words\"\n2,x\n");
    ASSERT_EQ(tabledata_importchoices_of("nf_choices.csv", path_getdefault(), &c), VN_ERR_NONE);
    // The field keeps its first 11 characters, "a very long", and three points stand for the rest.
    EXPECT_STREQ(c.labels[1], "2: a very long...");
    // Numbers on one line alone are a list: nothing to choose.
    write_text_file("nf_choices.csv", "5 6 7\n\n");
    ASSERT_EQ(tabledata_importchoices_of("nf_choices.csv", path_getdefault(), &c), VN_ERR_NONE);
    // The blank line after the numbers is not a row, so the three fields do not become three
    // choices.
    EXPECT_EQ(c.count, 1);
    EXPECT_EQ(tabledata_importchoices_of("nf_no_such.csv", path_getdefault(), &c), VN_ERR_NOT_FOUND);
    EXPECT_TRUE(console.lines.empty()) << console.all();
}

}  // namespace
