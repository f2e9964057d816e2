// tablefile_test.cpp: table files at the store: reading by name and by dialog, writing, the
// read when a named store is created, bad files, long names and failures part way.
#include "tests/storage/support.h"

#include <climits>

namespace {

class TableFileTest : public ::testing::Test {
  protected:
    // Each test begins with storage set up, the scratch folder asked for and no dialog answer
    // queued, so an answer left by one test can't be taken by the next.
    void SetUp() override {
        storage_setup();
        scratch_dir();
        vorn::dialog_clear();
    }
    void TearDown() override {
        // Zero switches the forced allocation failure off. Without it a failure still armed at the
        // end of one test would strike an allocation of the next.
        vorn::mem_fail_nth(0);
        vorn::dialog_clear();
    }
};

// What a read says of a file that is not a table file.
const std::string kNotTable =
    ": not a table file (the first word must be \"table\"); import reads plain numbers\n";

// Writes the keyword, the values with a space before each, and the closing semicolon: {5, 6, 7}
// becomes "table 5 6 7 ;" and a line end. An empty list gives "table ;".
std::string table_text(const std::vector<int32_t> &values) {
    std::string s = "table";
    for (int32_t v : values) s += " " + std::to_string(v);
    return s + " ;\n";
}

// Counts up by one from the start value: ramp(3) is 1, 2, 3 and ramp(128, 1000) ends at 1127. The
// count becomes a vector size, so it must not be negative.
std::vector<int32_t> ramp(int n, int32_t from = 1) {
    std::vector<int32_t> v(n);
    for (int i = 0; i < n; i++) v[i] = from + i;
    return v;
}

// Each store stays untouched by a refused read: same size, values and remembered file.
struct Snapshot {
    std::vector<int32_t> values;
    std::string filename;
    vn_pathid path;
    // The name is copied into a string of its own, so a later change to the store's buffer does
    // not reach the snapshot. Take the snapshot after the name and path are set and before the
    // call under test.
    explicit Snapshot(const tabledata *x)
        : values(store_values(x)), filename(x->filename), path(x->path) {}
    // EXPECT rather than ASSERT, so one call reports every part that changed and the caller still
    // runs on to release its objects. The text passed in tells the cases of a loop apart.
    void expect_same(const tabledata *x, const std::string &what) const {
        EXPECT_EQ(store_values(x), values) << what;
        EXPECT_EQ(std::string(x->filename), filename) << what;
        EXPECT_EQ(x->path, path) << what;
    }
};

// [SECTION] reading by name

TEST_F(TableFileTest, FileSetsTheSizeAndKeepsTheRestOfTheFloor) {
    // The one-value file shows the floor: the store shrinks from 128 values to two, not one, and
    // index 1 keeps what it held, 1000 + 1 = 1001. With two values in the file nothing old is
    // left.
    struct Case {
        const char *file;
        std::vector<int32_t> content;
        std::vector<int32_t> expect;  // from a store of 128 values 1000, 1001, ...
    } const cases[] = {
        {"tf_200.txt", ramp(200), ramp(200)},
        {"tf_one.txt", {42}, {42, 1001}},
        {"tf_two.txt", {-7, INT32_MIN}, {-7, INT32_MIN}},
    };
    for (const Case &c : cases) {
        write_text_file(c.file, table_text(c.content));
        // A new store for each case. A shared one would hold 2 at index 1 after the 200-value
        // file, and the one-value case could not find 1001 there.
        tabledata *x = store_with(ramp(128, 1000));
        ConsoleCapture console;
        EXPECT_EQ(tabledata_read(x, gensym(c.file), nullptr), VN_ERR_NONE) << c.file;
        EXPECT_EQ(store_values(x), c.expect) << c.file;
        EXPECT_STREQ(x->filename, c.file);
        EXPECT_EQ(vorn::path_folder(x->path), scratch_dir());
        EXPECT_EQ(console.all(), "");
        tabledata_release(x);
    }
}

TEST_F(TableFileTest, WriteThenReadGivesBackValuesAndSize) {
    // Both ends of the 32-bit range are in the list, so a sign or a digit lost on the way through
    // text would show.
    std::vector<int32_t> values = {0, -1, INT32_MAX, INT32_MIN, 12345, 7};
    tabledata *x = store_with(values);
    ConsoleCapture console;
    EXPECT_EQ(tabledata_write(x, "tf_round.txt", vorn::path_for_folder(scratch_dir())), VN_ERR_NONE);
    EXPECT_STREQ(x->filename, "tf_round.txt");
    EXPECT_EQ(vorn::path_folder(x->path), scratch_dir());
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the file begins with the keyword and a space.
    EXPECT_EQ(read_text_file("tf_round.txt").rfind("table ", 0), 0u) << "keyword first";

    // The second store starts with 128 values, so ending with six proves that the size came from
    // the file.
    tabledata *y = store_with(ramp(128));
    EXPECT_EQ(tabledata_read(y, gensym("tf_round.txt"), nullptr), VN_ERR_NONE);
    EXPECT_EQ(store_values(y), values);
    EXPECT_EQ(console.all(), "");
    tabledata_release(x);
    tabledata_release(y);
}

TEST_F(TableFileTest, MillionValuesRoundTrip) {
    std::vector<int32_t> values(1000000);
    uint32_t r = 1;
    // Unsigned arithmetic wraps at 32 bits, so the sequence is the same on every run; the first
    // value is 1664525 + 1013904223 = 1015568748. The cast makes the upper half of the range
    // negative, which mixes signs and digit counts in the file.
    for (auto &v : values) v = static_cast<int32_t>(r = r * 1664525u + 1013904223u);
    tabledata *x = store_with(values);
    ASSERT_EQ(tabledata_write(x, "tf_million.txt", vorn::path_for_folder(scratch_dir())), VN_ERR_NONE);
    tabledata *y = store_with({0, 0});
    ASSERT_EQ(tabledata_read(y, gensym("tf_million.txt"), nullptr), VN_ERR_NONE);
    EXPECT_EQ(y->size, 1000000);
    EXPECT_TRUE(store_values(y) == values);
    tabledata_release(x);
    tabledata_release(y);
}

TEST_F(TableFileTest, BinaryMessageFileReads) {
    std::vector<vn_atom> atoms(5);
    const vn_int values[] = {3, -4, 5, 2147483647, 0};
    for (int i = 0; i < 5; i++) atom_setlong(&atoms[i], values[i]);
    vn_binbuf *b = binbuf_new();
    ASSERT_NE(b, nullptr);
    // The keyword is given as the message's selector and the five numbers as its arguments, the
    // same message that the text form spells out as "table 3 -4 5 2147483647 0 ;".
    ASSERT_EQ(binbuf_set(b, module_symbols()->s_table, 5, atoms.data()), VN_ERR_NONE);
    ASSERT_EQ(binbuf_write(b, "tf_binary.vbin", vorn::path_for_folder(scratch_dir()), 1), VN_ERR_NONE);
    object_free(b);
    // Makes sure the file really is binary. If it began with the readable keyword, the read below
    // would only repeat the text case.
    EXPECT_NE(read_text_file("tf_binary.vbin").rfind("table", 0), 0u) << "not the text form";

    tabledata *x = store_with(ramp(128));
    EXPECT_EQ(tabledata_read(x, gensym("tf_binary.vbin"), nullptr), VN_ERR_NONE);
    EXPECT_EQ(store_values(x), (std::vector<int32_t>{3, -4, 5, 2147483647, 0}));
    tabledata_release(x);
}

// A file asked for that is not there is reported; the lookup of a table's name in passing
// is silent about it, and about a name too long for any file. Neither changes the store.
TEST_F(TableFileTest, MissingFileChangesNothingAndIsReportedWhenAskedFor) {
    tabledata *x = store_with(ramp(10));
    Snapshot before(x);
    Listener *errobj = listener_new();
    vorn::object_set_scriptname(&errobj->ob, "t");
    const std::string longname(VN_MAX_PATH_CHARS + 5, 'z');
    struct Case {
        std::string name;
        // Passed on as the last argument of the read. The same missing name is tried with both
        // values, so the console line depends on this flag alone; the read returns an error either
        // way.
        bool asked;
        std::string message;
    } const cases[] = {
        {"tf_nosuchfile.txt", true, "error t: tf_nosuchfile.txt: file not found\n"},
        {"tf_nosuchfile.txt", false, ""},
        {longname, false, ""},
    };
    for (const Case &c : cases) {
        ConsoleCapture console;
        EXPECT_NE(tabledata_read(x, gensym(c.name.c_str()), &errobj->ob, c.asked), VN_ERR_NONE);
        before.expect_same(x, "missing file");
        EXPECT_EQ(console.all(), c.message);
    }
    object_free(&errobj->ob);
    tabledata_release(x);
}

// [SECTION] bad files

TEST_F(TableFileTest, BadFilesAreReportedAndChangeNothing) {
    // The first content ends in a lone backslash with nothing after it to escape, and is reported
    // as a reading error. The others can be split into words and are refused for what they say; a
    // symbol among the values gets the same message as a wrong first word. A keyword without
    // values changes nothing and prints nothing.
    struct Case {
        const char *file;
        std::string content;
        std::string message;  // empty: no message
    } const cases[] = {
        {"tf_garbage.txt", std::string("table 1 2 \\", 11), "error NAME: tf_garbage.txt: error reading file\n"},
        {"tf_empty.txt", "", "error NAME: tf_empty.txt" + kNotTable},
        {"tf_notkeyword.txt", "list 1 2 3 ;\n", "error NAME: tf_notkeyword.txt" + kNotTable},
        {"tf_symbols.txt", "table 1 two 3 ;\n", "error NAME: tf_symbols.txt" + kNotTable},
        {"tf_seq.txt", "1\n2\n3\n", "error NAME: tf_seq.txt" + kNotTable},
        {"tf_sheet.csv", "a,b\r\n1,2\r\n", "error NAME: tf_sheet.csv" + kNotTable},
        {"tf_novalues.txt", "table ;\n", ""},
    };
    Listener *errobj = listener_new();
    vorn::object_set_scriptname(&errobj->ob, "NAME");
    for (const Case &c : cases) {
        write_text_file(c.file, c.content);
        tabledata *x = store_with(ramp(128));
        // Gives the store a remembered file, so the snapshot can show that a refused read keeps
        // the earlier name and path and does not clear or replace them.
        std::snprintf(x->filename, sizeof x->filename, "earlier.txt");
        x->path = vorn::path_for_folder(scratch_dir());
        Snapshot before(x);
        ConsoleCapture console;
        tabledata_read(x, gensym(c.file), &errobj->ob);
        before.expect_same(x, c.file);
        EXPECT_EQ(console.all(), c.message) << c.file;
        tabledata_release(x);
    }
    object_free(&errobj->ob);
}

// [SECTION] dialogs

TEST_F(TableFileTest, DialogReadRemembersTheChosenFile) {
    write_text_file("tf_dialog.txt", table_text({5, 6, 7}));
    write_text_file("tf_dialogbad.txt", "hello ;\n");
    tabledata *x = store_with(ramp(128));
    Listener *errobj = listener_new();
    vorn::object_set_scriptname(&errobj->ob, "t");
    // One capture spans both reads, so the comparison at the end also shows that the successful
    // read printed nothing.
    ConsoleCapture console;

    // The answer has to be queued before the read, which asks for a file because the name it gets
    // is the empty symbol.
    vorn::dialog_queue_file("tf_dialog.txt");
    EXPECT_EQ(tabledata_read(x, empty_symbol(), &errobj->ob), VN_ERR_NONE);
    EXPECT_EQ(store_values(x), (std::vector<int32_t>{5, 6, 7}));
    EXPECT_STREQ(x->filename, "tf_dialog.txt");
    EXPECT_NE(x->path, 0);

    // Taken after the good read, so the failed one must leave 5, 6, 7 and tf_dialog.txt in place,
    // not the 128 values from the start.
    Snapshot before(x);
    vorn::dialog_queue_file("tf_dialogbad.txt");
    EXPECT_NE(tabledata_read(x, empty_symbol(), &errobj->ob), VN_ERR_NONE);
    before.expect_same(x, "failed read through the dialog");
    // The message names the file the dialog chose.
    EXPECT_EQ(console.all(), "error t: tf_dialogbad.txt" + kNotTable);
    tabledata_release(x);
    object_free(&errobj->ob);
}

TEST_F(TableFileTest, CancelledDialogIsSilent) {
    tabledata *x = store_with(ramp(4));
    Snapshot before(x);
    ConsoleCapture console;
    // A cancelled dialog still returns an error code, so callers can tell that nothing was read,
    // but it puts no line on the console.
    vorn::dialog_queue_cancel();
    EXPECT_NE(tabledata_read(x, empty_symbol(), nullptr), VN_ERR_NONE);
    before.expect_same(x, "cancelled");
    EXPECT_EQ(console.all(), "");
    tabledata_release(x);
}

// [SECTION] the read when a named store is created

TEST_F(TableFileTest, NewNamedStoreStartsFromItsFile) {
    write_text_file("tf_startup", table_text({9, 8, 7, 6}));
    ConsoleCapture console;
    bool created = false;
    // The store is named exactly like the file, without an ending. The 128 asked for gives way to
    // the four values found there.
    tabledata *x = tabledata_new(gensym("tf_startup"), 128, nullptr, &created);
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(created);
    EXPECT_EQ(store_values(x), (std::vector<int32_t>{9, 8, 7, 6}));
    EXPECT_STREQ(x->filename, "tf_startup");

    // With no file of that name the requested size stands, the values are zero and no file name is
    // remembered. The lookup is silent, as the empty console at the end shows.
    tabledata *y = tabledata_new(gensym("tf_nofile_table"), 16, nullptr, &created);
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(store_values(y), std::vector<int32_t>(16, 0));
    EXPECT_STREQ(y->filename, "");
    EXPECT_EQ(console.all(), "");
    tabledata_release(x);
    tabledata_release(y);
}

TEST_F(TableFileTest, NewStoreWithABadFileReportsAndStartsWithZeros) {
    write_text_file("tf_badstartup", "table 1 x ;\n");
    Listener *errobj = listener_new();
    vorn::object_set_scriptname(&errobj->ob, "maker");
    ConsoleCapture console;
    // A bad file does not stop the store from being created: it keeps the eight zeros asked for,
    // and the object passed in is named in the error. The last argument may be null when the
    // caller has no use for the created flag.
    tabledata *x = tabledata_new(gensym("tf_badstartup"), 8, &errobj->ob, nullptr);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(store_values(x), std::vector<int32_t>(8, 0));
    EXPECT_EQ(console.all(), "error maker: tf_badstartup" + kNotTable);
    tabledata_release(x);
    object_free(&errobj->ob);
}

// [SECTION] names that do not fit, failed writes, failed allocations

TEST_F(TableFileTest, OverlongNameIsRefusedAndNothingIsTouched) {
    std::string longname(VN_MAX_PATH_CHARS, 'n');  // one more than fits with the zero
    tabledata *x = store_with(ramp(6));
    std::snprintf(x->filename, sizeof x->filename, "kept.txt");
    x->path = vorn::path_for_folder(scratch_dir());
    Snapshot before(x);
    ConsoleCapture console;
    EXPECT_EQ(tabledata_read(x, gensym(longname.c_str()), nullptr), VN_ERR_BAD_ARG);
    before.expect_same(x, "read");
    EXPECT_EQ(tabledata_write(x, longname.c_str(), x->path), VN_ERR_BAD_ARG);
    before.expect_same(x, "write");
    // One line from the read and one from the write. The count is asserted first because the loop
    // below would pass on an empty list.
    ASSERT_EQ(console.lines.size(), 2u);
    for (const auto &line : console.lines) {
        EXPECT_EQ(line.level, vorn::Level::error);
        EXPECT_NE(line.text.find("file name too long"), std::string::npos) << line.text;
    }
    // The longest name that fits is still a name (no such file: silent).
    std::string fits(VN_MAX_PATH_CHARS - 1, 'n');
    EXPECT_TRUE(tabledata_filename_fits(fits.c_str(), nullptr));
    EXPECT_FALSE(tabledata_filename_fits(longname.c_str(), nullptr));
    tabledata_release(x);
}

TEST_F(TableFileTest, FailedWriteIsReportedAndTheNameRemembered) {
    tabledata *x = store_with(ramp(3));
    // Getting a path id for a folder that does not exist works; it is the write that fails.
    vn_pathid gone = vorn::path_for_folder(scratch_dir() + "/no_such_folder");
    ConsoleCapture console;
    EXPECT_NE(tabledata_write(x, "tf_nowhere.txt", gone), VN_ERR_NONE);
    EXPECT_EQ(console.lines.size(), 1u) << console.all();
    // Unlike a name that is too long, which is refused before anything is stored, a write that
    // fails later leaves the new name and path in the store. The values stay as they were.
    EXPECT_STREQ(x->filename, "tf_nowhere.txt");
    EXPECT_EQ(x->path, gone);
    EXPECT_EQ(store_values(x), ramp(3));
    tabledata_release(x);
}

TEST_F(TableFileTest, FailedWriteLeavesTheOldFileWhole) {
    const std::string old = table_text({1, 2, 3});
    write_text_file("tf_keep.txt", old);
    tabledata *x = store_with(ramp(50));
    vn_pathid path = vorn::path_for_folder(scratch_dir());
    // Makes the first allocation of the write fail, then the second, and so on, until n is past
    // the last one and the write succeeds. Each failing round must leave the three old values in
    // the file and say something on the console.
    for (long n = 1;; n++) {
        ConsoleCapture console;
        vorn::mem_fail_nth(n);
        vn_err err = tabledata_write(x, "tf_keep.txt", path);
        // Switched off before the checks, which would otherwise run with the failure still armed.
        vorn::mem_fail_nth(0);
        if (err == VN_ERR_NONE) break;
        EXPECT_EQ(read_text_file("tf_keep.txt"), old) << "failing allocation " << n;
        EXPECT_FALSE(console.lines.empty()) << "failing allocation " << n;
        // Ends the test if the write never succeeds, where the loop would otherwise run for ever.
        ASSERT_LT(n, 1000);
    }
    // Reads the file back to show that the round without a failure did replace the old content.
    tabledata *y = store_with({0, 0});
    ASSERT_EQ(tabledata_read(y, gensym("tf_keep.txt"), nullptr), VN_ERR_NONE);
    EXPECT_EQ(store_values(y), ramp(50));
    tabledata_release(x);
    tabledata_release(y);
}

TEST_F(TableFileTest, AllocationFailureDuringReadLeavesTheStore) {
    // The file holds 200 values, -100 to 99, and the store 128, so a successful read has to change
    // the size as well as the values.
    write_text_file("tf_alloc.txt", table_text(ramp(200, -100)));
    tabledata *x = store_with(ramp(128));
    std::snprintf(x->filename, sizeof x->filename, "before.txt");
    x->path = vorn::path_for_folder(scratch_dir());
    Snapshot before(x);
    // Counted once the store is ready. An equal count after a failed read means that the read gave
    // back whatever it had allocated before the failure.
    long live = vorn::mem_live_blocks();
    long n = 1;
    for (;; n++) {
        ConsoleCapture console;
        vorn::mem_fail_nth(n);
        vn_err err = tabledata_read(x, gensym("tf_alloc.txt"), nullptr);
        vorn::mem_fail_nth(0);
        if (err == VN_ERR_NONE) break;
        before.expect_same(x, "failing allocation " + std::to_string(n));
        EXPECT_EQ(vorn::mem_live_blocks(), live) << "failing allocation " << n;
        EXPECT_EQ(console.lines.size(), 1u) << console.all();
        ASSERT_LT(n, 1000);
    }
    // Were n still 1, the first round would have succeeded and no failure would have been tried at
    // all.
    EXPECT_GT(n, 1) << "the read allocates";
    EXPECT_EQ(store_values(x), ramp(200, -100));
    tabledata_release(x);
}

}  // namespace
