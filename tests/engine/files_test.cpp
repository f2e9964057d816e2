// files_test.cpp: the read and write messages (run after the message returns), the filename
// attribute and the file-usage report, driven through a test owner as a patcher would.
#include "tests/engine/fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace enginetest;
namespace fs = std::filesystem;

namespace {

// One scratch folder per test program: the default path and on the search path.
const std::string &scratch() {
    // The function-local static is built on the first call and destroyed at program exit, so one
    // folder serves the whole run. Because of that, file names must not clash between tests unless
    // a test clears the old entry first.
    static struct Dir {
        std::string path;
        Dir() {
            // mkdtemp overwrites the X's in place, so the template has to be a writable array and
            // not a pointer to a literal.
            char tmpl[] = "/tmp/engine_files_XXXXXX";
            if (!mkdtemp(tmpl)) std::abort();
            path = tmpl;
            vorn::path_set_default(path);
            vorn::path_add_search(path);
        }
        ~Dir() {
            // The overload with an error_code does not report a failed removal by throwing; an
            // exception leaving a destructor would end the program.
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } dir;
    return dir.path;
}

void put_file(const std::string &name, const std::string &text) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // text is on disk before the caller sends its next message.
    std::ofstream(scratch() + "/" + name, std::ios::binary | std::ios::trunc) << text;
}
std::string get_file(const std::string &name) {
    // A file that cannot be opened gives an empty string, so a comparison with the expected text
    // fails without an exception.
    std::ifstream in(scratch() + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
bool has_file(const std::string &name) { return fs::exists(scratch() + "/" + name); }

// A null symbol comes back as "(null)", which keeps it apart from "", the answer the tests expect
// when the table has no file to show.
std::string filename_attr(const Obj &o) {
    vn_symbol *s = object_attr_getsym(o.p, gensym("filename"));
    return s ? s->s_name : "(null)";
}

// Counts from the creation of the box, since the notes are not cleared in between. Tests therefore
// take a reading first and compare with before + 1.
long modified_notes(const Obj &o) {
    long n = 0;
    for (const auto &note : *tt(o)->notes)
        if (note.msg == module_symbols()->s_modified) n++;
    return n;
}

class FilesTest : public ::testing::Test {
  protected:
    // Calling scratch() here registers the folder as default and search path before a test body
    // names a file. Dialog answers and deferred work left by an earlier test are then used up, so
    // they cannot act in this one.
    void SetUp() override {
        scratch();
        vorn::dialog_clear();
        vorn::run_deferred();
    }
    void TearDown() override {
        // The locals of the test body are destroyed before TearDown, so boxes held there are
        // already freed when the remaining deferred work runs. The dialog answers are cleared
        // last, after that work has had its turn.
        vorn::run_deferred();
        vorn::dialog_clear();
    }
};

TEST_F(FilesTest, WriteAndReadRunAfterTheMessage) {
    // Both boxes name ft_shared and so look at one store. The test writes through one box and
    // reads through the other, and checks the effect on the partner each time.
    Obj a = table("ft_shared @size 4", "a");
    Obj b = table("ft_shared", "b");
    fill(a, {4, 3, 2, 1});
    Console console;

    ASSERT_EQ(send(a, "write ft_rt.txt"), VN_ERR_NONE);
    EXPECT_FALSE(has_file("ft_rt.txt")) << "written only after the message returns";
    vorn::run_deferred();
    // rfind with position 0 can match only at the start, so this is a prefix check: the text after
    // the last value is left open.
    EXPECT_EQ(get_file("ft_rt.txt").rfind("table 4 3 2 1", 0), 0u) << get_file("ft_rt.txt");
    EXPECT_EQ(filename_attr(b), "ft_rt.txt") << "every box on the table sees the file";

    // Six zeros make the table longer than the saved four values, so the read has to bring back
    // the length as well as the values. The note count is taken after this fill, which keeps any
    // notes of the fill out of it.
    fill(a, {0, 0, 0, 0, 0, 0});
    long before = modified_notes(b);
    ASSERT_EQ(send(b, "read ft_rt.txt"), VN_ERR_NONE);
    EXPECT_EQ(values(store(a)), (std::vector<int32_t>{0, 0, 0, 0, 0, 0}));
    vorn::run_deferred();
    EXPECT_EQ(values(store(a)), (std::vector<int32_t>{4, 3, 2, 1}));
    EXPECT_EQ(modified_notes(b), before + 1);
    EXPECT_TRUE(console.take().empty());
}

// A file asked for by name that is not there (nor a file: a folder, a broken link) is
// reported; the table is announced all the same and keeps its values.
TEST_F(FilesTest, ReadOfAMissingFileReportsItAndAnnounces) {
    fs::create_directories(scratch() + "/ft_folder");
    std::error_code ec;
    // ReadErrorsNameTheBoxAndKeepTheEarlierFile uses the same name in the same folder.
    // create_symlink throws when the name exists, so an earlier entry has to go first, whatever
    // the order of the tests.
    fs::remove(scratch() + "/ft_broken.txt", ec);
    fs::create_symlink(scratch() + "/ft_nowhere.txt", scratch() + "/ft_broken.txt");
    Obj a = table("ft_quiet @size 3", "a");
    for (const char *name : {"ft_no_such_file.txt", "ft_folder", "ft_broken.txt"}) {
        SCOPED_TRACE(name);
        Console console;
        long before = modified_notes(a);
        send(a, std::string("read ") + name);
        vorn::run_deferred();
        EXPECT_EQ(modified_notes(a), before + 1);
        EXPECT_EQ(values(store(a)), (std::vector<int32_t>{0, 0, 0}));
        EXPECT_EQ(console.take(), std::vector<std::string>{std::string("error a: ") + name +
                                                           ": file not found"});
    }
}

TEST_F(FilesTest, ReadErrorsNameTheBoxAndKeepTheEarlierFile) {
    put_file("ft_good.txt", "table 7 8 9 ;\n");
    put_file("ft_bad.txt", "table 1 two ;\n");
    // The length 11 covers the whole text, "table 1 2 " being ten characters and the backslash the
    // eleventh. The file thus ends in a backslash with nothing after it to escape, which is
    // reported as a reading error and not as a wrong first word.
    put_file("ft_broken.txt", std::string("table 1 2 \\", 11));
    Obj a = table("ft_err @size 3", "a");
    send(a, "read ft_good.txt");
    vorn::run_deferred();
    ASSERT_EQ(filename_attr(a), "ft_good.txt");
    Console console;
    // Both reads are queued before the deferred work runs once, so the expected lines also pin
    // that the reads run in the order sent and that the first failure does not stop the second.
    send(a, "read ft_bad.txt");
    send(a, "read ft_broken.txt");
    vorn::run_deferred();
    EXPECT_EQ(console.take(),
              (std::vector<std::string>{"error a: ft_bad.txt: not a table file (the first word must "
                                        "be \"table\"); import reads plain numbers",
                                        "error a: ft_broken.txt: error reading file"}));
    EXPECT_EQ(values(store(a)), (std::vector<int32_t>{7, 8, 9}));
    EXPECT_EQ(filename_attr(a), "ft_good.txt");
}

TEST_F(FilesTest, DeferredReadOfAFreedBoxIsDropped) {
    put_file("ft_late.txt", "table 5 5 5 ;\n");
    // The second box keeps the shared table alive, so there is still a store to look at after the
    // sender of both messages has been freed.
    Obj keep = table("ft_late_table @size 3", "keep");
    Obj gone = table("ft_late_table", "gone");
    send(gone, "read ft_late.txt");
    send(gone, "write ft_late_out.txt");
    gone.reset();
    vorn::run_deferred();
    EXPECT_EQ(values(store(keep)), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_FALSE(has_file("ft_late_out.txt"));
}

TEST_F(FilesTest, FilenameAttributeReadsTheStoresFile) {
    put_file("ft_attr.txt", "table 1 2 3 4 5 ;\n");
    Obj a = table("ft_attr_table", "a");
    EXPECT_EQ(filename_attr(a), "");

    ASSERT_EQ(object_attr_setsym(a.p, gensym("filename"), gensym("ft_attr.txt")), VN_ERR_NONE);
    // 128 is the size of a table made without @size. The file holds five values, so an early read
    // would show here as a size of 5.
    EXPECT_EQ(store(a)->size, 128) << "the read waits for the message to return";
    vorn::run_deferred();
    EXPECT_EQ(values(store(a)), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(filename_attr(a), "ft_attr.txt");

    // No symbol, or the empty one, reads nothing (no dialog is asked for).
    long before = modified_notes(a);
    Console console;
    // Two ways to name nothing: a symbol with no characters, and a call with no atoms at all.
    // Neither may add a note, print a line or change the file.
    ASSERT_EQ(object_attr_setsym(a.p, gensym("filename"), gensym("")), VN_ERR_NONE);
    ASSERT_EQ(object_attr_setvalueof(a.p, gensym("filename"), 0, nullptr), VN_ERR_NONE);
    vorn::run_deferred();
    EXPECT_EQ(modified_notes(a), before);
    EXPECT_TRUE(console.take().empty());

    // A name without a folder is no file to show.
    store(a)->path = 0;
    EXPECT_EQ(filename_attr(a), "");
}

TEST_F(FilesTest, DialogsForTheEmptyName) {
    Obj a = table("ft_dialogs @size 2", "a");
    fill(a, {11, 12});
    Console console;

    // The answer is queued before the message goes out, so it is waiting when the dialog is asked
    // for.
    vorn::dialog_queue_cancel();
    send(a, "write");
    vorn::run_deferred();
    EXPECT_EQ(filename_attr(a), "");
    EXPECT_TRUE(console.take().empty()) << "a cancelled save is silent";

    vorn::dialog_queue_file("ft_saved.txt");
    send(a, "write");
    vorn::run_deferred();
    EXPECT_EQ(get_file("ft_saved.txt").rfind("table 11 12", 0), 0u);
    EXPECT_EQ(filename_attr(a), "ft_saved.txt");

    // Three zeros again change the length, so getting {11, 12} back shows that the read set the
    // size to 2 too.
    fill(a, {0, 0, 0});
    vorn::dialog_queue_file("ft_saved.txt");
    send(a, "read");
    vorn::run_deferred();
    EXPECT_EQ(values(store(a)), (std::vector<int32_t>{11, 12}));

    vorn::dialog_queue_cancel();
    send(a, "read");
    vorn::run_deferred();
    EXPECT_EQ(values(store(a)), (std::vector<int32_t>{11, 12}));
    EXPECT_EQ(filename_attr(a), "ft_saved.txt");
    EXPECT_TRUE(console.take().empty());
}

TEST_F(FilesTest, OverlongNameIsRefusedByBothMessages) {
    Obj a = table("ft_long @size 2", "a");
    send(a, "write ft_kept.txt");
    vorn::run_deferred();
    ASSERT_EQ(filename_attr(a), "ft_kept.txt");
    Console console;
    std::string longname(VN_MAX_PATH_CHARS + 10, 'q');
    vn_atom name;
    // The name goes in as an atom through object_method_typed, which bypasses the text parsing
    // that send() does.
    atom_setsym(&name, gensym(longname.c_str()));
    object_method_typed(a.p, gensym("write"), 1, &name, nullptr);
    object_method_typed(a.p, gensym("read"), 1, &name, nullptr);
    vorn::run_deferred();
    std::vector<std::string> lines = console.take();
    // One line for each of the two messages: both refusals have to be reported, and neither may
    // touch the name kept from the earlier write.
    ASSERT_EQ(lines.size(), 2u);
    for (const auto &l : lines) {
        EXPECT_EQ(l.rfind("error a: ", 0), 0u) << l;
        EXPECT_NE(l.find("file name too long"), std::string::npos) << l;
    }
    EXPECT_EQ(filename_attr(a), "ft_kept.txt");
}

TEST_F(FilesTest, FileUsageReportsTheStoresFile) {
    Obj a = table("ft_usage @size 2", "a");
    // Each call fills a fresh collector, so a count of 1 cannot come from an earlier report. The
    // check inside is an EXPECT because ASSERT returns without a value, which does not compile in
    // a lambda that returns one.
    auto usage = [&] {
        vorn::FileUsage collector;
        EXPECT_TRUE(module_call<commontable_fileusage_fn>(a.p, gensym("fileusage"), &collector));
        return collector.files;
    };
    EXPECT_TRUE(usage().empty());
    send(a, "write ft_usage.txt");
    vorn::run_deferred();
    auto files = usage();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].first, "ft_usage.txt");
    EXPECT_EQ(vorn::path_folder(files[0].second), scratch());
}

}  // namespace

// Every allocation of an owner's creation failing in turn: the owner either works on a store
// or is not made, says why, and leaves nothing behind; no owner lives without a store.
TEST_F(FilesTest, OwnerWithoutAStoreIsNotMade) {
    put_file("ft_nomem.txt", "table 1 2 3 ;\n");
    bool refused = false;
    // Round n makes the n-th allocation fail. The loop ends with the first round whose creation
    // needs fewer than n allocations: if creation makes 12, rounds 1 to 12 each meet a failure and
    // round 13 runs clean, is checked like the others and breaks out.
    for (long n = 1; n < 200; ++n) {
        SCOPED_TRACE(n);
        long live = vorn::mem_live_blocks();
        long before = vorn::mem_allocation_count();
        Console console;
        vorn::mem_fail_nth(n);
        Obj o = table("ft_nomem_table @size 4", "t");
        // Read straight after the creation, before the write below can add allocations of its own
        // and make an untouched round look like a failed one.
        bool failed = vorn::mem_allocation_count() - before >= n;
        // Disarmed before the checks, so that the failure can strike the creation but not the
        // write or the clean-up.
        vorn::mem_fail_nth(0);
        if (o.p) {
            ASSERT_NE(store(o), nullptr);
            send(o, "write ft_nomem_out.txt");
            vorn::run_deferred();
            EXPECT_TRUE(has_file("ft_nomem_out.txt"));
            // Removed so that the next round's has_file check proves that round's own write.
            fs::remove(scratch() + "/ft_nomem_out.txt");
        } else {
            // A failure elsewhere in the creation may leave a different line or none. It is enough
            // that some round reaches the store and gives this message, which the final check
            // demands.
            std::vector<std::string> lines = console.take();
            if (std::find(lines.begin(), lines.end(), "error t: out of memory for a table of 4 values") !=
                lines.end())
                refused = true;
        }
        // Freed by hand, because the count of live blocks has to be compared before the scope
        // ends.
        o.reset();
        EXPECT_EQ(vorn::mem_live_blocks(), live);
        if (!failed) break;
    }
    EXPECT_TRUE(refused) << "no failure reached the store";
}

// A store made for a box starts from the file named like its table, with errors against the
// box; so does one made by rebinding the box to a new name.
TEST_F(FilesTest, NewStoreStartsFromTheFileNamedLikeTheTable) {
    put_file("ft_born", "table 5 6 7 ;\n");
    put_file("ft_born_bad", "table 1 x ;\n");
    put_file("ft_born_later", "table 9 8 ;\n");
    // The first case shows that the file decides the length: @size 10 is given, yet the store ends
    // with the file's three values. A bad file is reported and leaves the asked-for size at zero,
    // while a missing one is silent.
    struct Case {
        const char *text;
        std::vector<int32_t> values;
        std::vector<std::string> console;
        const char *filename;
    } const cases[] = {
        {"ft_born @size 10", {5, 6, 7}, {}, "ft_born"},
        {"ft_born_bad @size 4", {0, 0, 0, 0},
         {"error t: ft_born_bad: not a table file (the first word must be \"table\"); import "
          "reads plain numbers"},
         ""},
        {"ft_born_none @size 4", {0, 0, 0, 0}, {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Console console;
        Obj o = table(c.text, "t");
        ASSERT_TRUE(o.p && store(o));
        EXPECT_EQ(values(store(o)), c.values);
        EXPECT_EQ(console.take(), c.console);
        EXPECT_EQ(filename_attr(o), c.filename);
    }
    // No file is named ft_born_first, so the box starts with four zeros. The new name brings in
    // {9, 8} at once: unlike the read message, this needs no run_deferred, and neither do the
    // creations above.
    Obj o = table("ft_born_first @size 4", "t");
    object_attr_setsym(o.p, gensym("name"), gensym("ft_born_later"));
    EXPECT_EQ(values(store(o)), (std::vector<int32_t>{9, 8}));
    // A table name longer than any file name is looked up in passing and found nowhere.
    Console console;
    std::string longname(VN_MAX_PATH_CHARS + 10, 'n');
    Obj l = table(longname + " @size 3", "l");
    ASSERT_TRUE(l.p && store(l));
    EXPECT_TRUE(console.take().empty());
}

// A name with a folder in it is remembered as every other file is: its bare name and the
// folder's path id, also when the folder is not there and the host says the write failed.
TEST_F(FilesTest, WriteIntoAFolderRemembersTheBareNameAndTheFolder) {
    fs::create_directories(scratch() + "/ft_sub");
    Obj a = table("ft_folders @size 3", "a");
    // The first number is the start index, so this writes 4, 5 and 6 at positions 0 to 2.
    send(a, "set 0 4 5 6");
    Console console;
    send(a, "write ft_sub/x.txt");
    vorn::run_deferred();
    EXPECT_EQ(get_file("ft_sub/x.txt"), "table 4 5 6;\n");
    EXPECT_EQ(filename_attr(a), "x.txt");
    EXPECT_EQ(vorn::path_folder(store(a)->path), scratch() + "/ft_sub");
    send(a, "write ft_nosub/x.txt");
    vorn::run_deferred();
    // Nothing was taken from the console since before the first write, so a single line also shows
    // that the write into the existing folder was silent.
    std::vector<std::string> lines = console.take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("error a: ", 0), 0u) << lines[0];
    EXPECT_FALSE(has_file("ft_nosub/x.txt"));
    EXPECT_EQ(filename_attr(a), "x.txt");
    EXPECT_EQ(vorn::path_folder(store(a)->path), scratch() + "/ft_nosub");
    // Read back through the same relative name.
    Obj b = table("ft_folders_b @size 2", "b");
    send(b, "read ft_sub/x.txt");
    vorn::run_deferred();
    EXPECT_EQ(values(store(b)), (std::vector<int32_t>{4, 5, 6}));
    EXPECT_EQ(filename_attr(b), "x.txt");
    EXPECT_TRUE(console.take().empty());
}

// [SECTION] plain-number files

TEST_F(FilesTest, ImportAndExportRunAfterTheMessage) {
    Obj a = table("ft_plain @size 4", "a");
    Obj b = table("ft_plain", "b");
    fill(a, {4, -3, 2, 1});
    Console console;
    ASSERT_EQ(send(a, "export ft_ex.csv csv"), VN_ERR_NONE);
    EXPECT_FALSE(has_file("ft_ex.csv")) << "written only after the message returns";
    vorn::run_deferred();
    EXPECT_EQ(get_file("ft_ex.csv"), "index,value\n0,4\n1,-3\n2,2\n3,1\n");
    EXPECT_EQ(filename_attr(a), "") << "an export is not the table's file";

    std::string seq;
    // One hundred lines against a table of four: the import sets the size from the file. The
    // message goes to b while the notes are counted on a, the other box on the table.
    for (int i = 1; i <= 100; i++) seq += std::to_string(i) + "\n";
    put_file("ft_seq.txt", seq);
    long before = modified_notes(a);
    ASSERT_EQ(send(b, "import ft_seq.txt"), VN_ERR_NONE);
    EXPECT_EQ(store(a)->size, 4) << "read only after the message returns";
    vorn::run_deferred();
    ASSERT_EQ(store(a)->size, 100);
    EXPECT_EQ(store(a)->values[0], 1);
    EXPECT_EQ(store(a)->values[99], 100);
    EXPECT_EQ(modified_notes(a), before + 1) << "every box on the table hears of it";

    // Column 2 of the exported file holds the values, column 1 the indices. The heading line is
    // passed over, so four values come back and the table shrinks from 100 to 4.
    send(a, "import ft_ex.csv 2");
    vorn::run_deferred();
    EXPECT_EQ(values(store(b)), (std::vector<int32_t>{4, -3, 2, 1}));
    // A file that cannot be imported changes nothing and announces nothing.
    before = modified_notes(a);
    put_file("ft_words.txt", "1\n2\nthree\n");
    send(a, "import ft_words.txt");
    vorn::run_deferred();
    EXPECT_EQ(values(store(b)), (std::vector<int32_t>{4, -3, 2, 1}));
    EXPECT_EQ(modified_notes(a), before);
    EXPECT_EQ(console.take(),
              std::vector<std::string>{"error a: ft_words.txt:3:1: \"three\" is not a number"});
}

TEST_F(FilesTest, ImportAndExportArgumentsAreChecked) {
    put_file("ft_args.txt", "1 2 3\n");
    // Each message has one wrong argument. ft_args.txt does exist, so an import error here cannot
    // be a missing file in disguise, and the table has to stay at its two zeros.
    const struct {
        const char *message;
        const char *error;
    } cases[] = {
        {"import 3", "error a: import: the file name comes first (import FILE [COLUMN])"},
        {"import ft_args.txt two", "error a: import: the column must be a number (import FILE [COLUMN])"},
        {"import ft_args.txt 0", "error a: import: column 0: columns count from 1"},
        {"export 5", "error a: export: the file name comes first (export FILE [csv])"},
        {"export ft_args2.txt tsv",
         "error a: export: the form after the file name can only be csv (export FILE [csv])"},
    };
    Obj a = table("ft_args @size 2", "a");
    for (const auto &c : cases) {
        Console console;
        send(a, c.message);
        vorn::run_deferred();
        EXPECT_EQ(console.take(), std::vector<std::string>{c.error}) << c.message;
        EXPECT_EQ(values(store(a)), (std::vector<int32_t>{0, 0})) << c.message;
    }
    EXPECT_FALSE(has_file("ft_args2.txt"));
}

TEST_F(FilesTest, ImportAndExportAskWithoutAName) {
    Obj a = table("ft_asked @size 3", "a");
    send(a, "set 0 7 8 9");
    Console console;
    vorn::dialog_queue_file("ft_asked.csv");
    // A lone csv is taken as the form and not as a file name, so the name still comes from the
    // dialog.
    send(a, "export csv");
    vorn::run_deferred();
    EXPECT_EQ(get_file("ft_asked.csv"), "index,value\n0,7\n1,8\n2,9\n");
    vorn::dialog_queue_file("ft_asked.txt");
    send(a, "export");
    vorn::run_deferred();
    EXPECT_EQ(get_file("ft_asked.txt"), "7\n8\n9\n");
    // A semicolon separates values just as a line end does, so this one line gives two values and
    // the table goes from three to two.
    put_file("ft_asked_in.txt", "5;6\n");
    vorn::dialog_queue_file("ft_asked_in.txt");
    send(a, "import");
    vorn::run_deferred();
    EXPECT_EQ(values(store(a)), (std::vector<int32_t>{5, 6}));
    vorn::dialog_queue_cancel();
    send(a, "import");
    vorn::run_deferred();
    EXPECT_EQ(values(store(a)), (std::vector<int32_t>{5, 6}));
    EXPECT_TRUE(console.take().empty());
}
