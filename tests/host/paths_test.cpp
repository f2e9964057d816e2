// Folders and the search path, locating files, dialogs answered from the queue, file usage.
#include "tests/host/support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class Paths : public ::testing::Test {
  protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("vn_paths_" + std::to_string(getpid()));
        fs::remove_all(root);
        for (auto d : {"home", "lib1", "lib2", "lib1/sub"}) fs::create_directories(root / d);
        touch("home/only_home.txt", "a;\n");
        touch("lib1/both.txt", "lib1;\n");
        touch("lib2/both.txt", "lib2;\n");
        touch("lib2/data.bin", std::string("VNBIN1\r\n\x04", 9));
        touch("lib1/sub/deep.txt", "deep;\n");
        vorn::path_set_default((root / "home").string());
        vorn::path_add_search((root / "lib1").string());
        vorn::path_add_search((root / "lib2").string());
        vorn::dialog_clear();
    }
    void TearDown() override { fs::remove_all(root); }
    void touch(const char *rel, const std::string &content) { std::ofstream(root / rel, std::ios::binary) << content; }
    fs::path root;
};

TEST_F(Paths, LocateSearchesDefaultThenAddedFoldersInOrder) {
    struct {
        std::string name;
        const char *folder;  // null when not found
        vn_fourcc type;
    } cases[] = {
        {"only_home.txt", "home", VN_FILETYPE_TEXT},
        {"both.txt", "lib1", VN_FILETYPE_TEXT},
        {"data.bin", "lib2", VN_FILETYPE_BINARY},
        {"sub/deep.txt", "lib1/sub", VN_FILETYPE_TEXT},
        {"nowhere.txt", nullptr, 0},
        {"sub", nullptr, 0},  // a folder is no file
    };
    for (auto &c : cases) {
        char name[VN_MAX_PATH_CHARS];
        std::snprintf(name, sizeof name, "%s", c.name.c_str());
        vn_pathid path = 0;
        vn_fourcc type = 0;
        vn_err e = locatefile_extended(name, &path, &type, nullptr, 0);
        if (!c.folder) {
            EXPECT_NE(e, VN_ERR_NONE) << c.name;
            EXPECT_EQ(c.name, name);  // unchanged
            continue;
        }
        ASSERT_EQ(e, VN_ERR_NONE) << c.name;
        EXPECT_EQ(std::string(name), fs::path(c.name).filename().string());
        EXPECT_EQ(vorn::path_folder(path), (root / c.folder).string()) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        char full[VN_MAX_PATH_CHARS];
        ASSERT_EQ(path_topathname(path, name, full), VN_ERR_NONE);
        EXPECT_TRUE(fs::exists(full)) << full;
    }
}

TEST_F(Paths, AbsoluteNamesTypeListsAndLongNames) {
    char name[VN_MAX_PATH_CHARS];
    std::snprintf(name, sizeof name, "%s", (root / "lib2/both.txt").c_str());
    vn_pathid path;
    vn_fourcc type;
    ASSERT_EQ(locatefile_extended(name, &path, &type, nullptr, 0), VN_ERR_NONE);
    EXPECT_STREQ(name, "both.txt");
    EXPECT_EQ(vorn::path_folder(path), (root / "lib2").string());

    vn_fourcc binary_only = VN_FILETYPE_BINARY;
    std::snprintf(name, sizeof name, "both.txt");
    EXPECT_NE(locatefile_extended(name, &path, &type, &binary_only, 1), VN_ERR_NONE);
    std::snprintf(name, sizeof name, "data.bin");
    EXPECT_EQ(locatefile_extended(name, &path, &type, &binary_only, 1), VN_ERR_NONE);

    // A name that fills the buffer without its end, and results that would not fit.
    std::memset(name, 'a', sizeof name);
    EXPECT_NE(locatefile_extended(name, &path, &type, nullptr, 0), VN_ERR_NONE);
    std::string longname(VN_MAX_PATH_CHARS - 2, 'b');
    char out[VN_MAX_PATH_CHARS];
    EXPECT_EQ(path_topathname(path, longname.c_str(), out), VN_ERR_BAD_ARG);
    EXPECT_EQ(path_topathname(999, "x", out), VN_ERR_BAD_ARG);
    EXPECT_NE(path_getdefault(), 0);
    EXPECT_EQ(vorn::path_folder(path_getdefault()), (root / "home").string());
}

TEST_F(Paths, DialogsAnswerFromTheQueue) {
    ConsoleCapture console;
    char name[VN_MAX_PATH_CHARS] = "suggested.txt";
    vn_pathid path = 0;
    vn_fourcc type = 0;
    vn_fourcc types[1] = {VN_FILETYPE_TEXT};

    vorn::dialog_queue_file("only_home.txt");            // relative: in the default folder
    vorn::dialog_queue_file((root / "lib2/data.bin").string());
    vorn::dialog_queue_cancel();
    vorn::dialog_queue_file("missing.txt");
    ASSERT_EQ(open_dialog(name, &path, &type, nullptr, 0), VN_ERR_NONE);
    EXPECT_STREQ(name, "only_home.txt");
    EXPECT_EQ(vorn::path_folder(path), (root / "home").string());
    EXPECT_EQ(type, VN_FILETYPE_TEXT);
    ASSERT_EQ(open_dialog(name, &path, &type, nullptr, 0), VN_ERR_NONE);
    EXPECT_EQ(type, VN_FILETYPE_BINARY);
    EXPECT_EQ(open_dialog(name, &path, &type, nullptr, 0), VN_ERR_CANCELLED);
    EXPECT_NE(open_dialog(name, &path, &type, nullptr, 0), VN_ERR_NONE);  // no such file
    EXPECT_EQ(console.lines.size(), 1u) << console.all();
    EXPECT_EQ(open_dialog(name, &path, &type, nullptr, 0), VN_ERR_CANCELLED);  // empty queue
    EXPECT_TRUE(console.has("post: no dialog answer queued: cancelled")) << console.all();

    vorn::dialog_queue_file("new_file.txt");  // need not exist yet
    ASSERT_EQ(saveasdialog_extended(name, &path, &type, types, 1), VN_ERR_NONE);
    EXPECT_STREQ(name, "new_file.txt");
    EXPECT_EQ(vorn::path_folder(path), (root / "home").string());
    EXPECT_EQ(type, VN_FILETYPE_TEXT);
    vorn::dialog_queue_file((root / "no_folder/x.txt").string());
    EXPECT_NE(saveasdialog_extended(name, &path, &type, types, 1), VN_ERR_NONE);
}

// A prompt that asks without waiting (a windowed run): a module's dialog asked in the middle of
// a message answers "cancelled" at once, and once the user answers, the same message comes
// again, its arguments as they were, with the chosen file ready for the dialog then. An object
// freed meanwhile is sent nothing; a queued answer still comes first.
namespace prompt {
struct Asked {
    bool save = false;
    std::string suggested;
    vn_object *asker = nullptr;
    vorn::DialogAnswer answer;
};
std::vector<Asked> g_asked;
bool ask_later(bool save, const std::string &suggested, vn_object *asker, vorn::DialogAnswer answer) {
    g_asked.push_back({save, suggested, asker, std::move(answer)});
    return true;
}
void m_open(vn_object *, vn_symbol *, long argc, vn_atom *argv) {
    char name[VN_MAX_PATH_CHARS] = "suggested.txt";
    vn_pathid path = 0;
    vn_fourcc type = 0;
    vn_err e = open_dialog(name, &path, &type, nullptr, 0);
    g_log.push_back(vorn::atoms_to_text(argc, argv) + ": " + (e == VN_ERR_NONE ? name : "cancelled"));
}
vn_class *opener_class() {
    static vn_class *c = [] {
        vn_class *k = vorn::class_make("opener", nullptr, nullptr, sizeof(vn_object));
        class_addmethod(k, reinterpret_cast<vn_method>(m_open), "open", VN_ARG_GIMME, VN_ARG_END);
        return k;
    }();
    return c;
}
}  // namespace prompt

TEST_F(Paths, APromptThatCannotWaitHasItsMessageSentAgainWithTheAnswer) {
    using namespace prompt;
    ConsoleCapture console;
    vorn::dialog_set_later_asker(ask_later);
    g_asked.clear();
    g_log.clear();
    vn_object *x = object_alloc(opener_class());
    vn_object *gone = object_alloc(opener_class());
    vn_atom args[2] = {A(7), A("b")};

    object_method_typed(x, gensym("open"), 2, args, nullptr);
    object_method_typed(gone, gensym("open"), 0, nullptr, nullptr);
    ASSERT_EQ(g_asked.size(), 2u);
    EXPECT_EQ(g_asked[0].asker, x);
    EXPECT_EQ(g_asked[0].suggested, "suggested.txt");
    EXPECT_FALSE(g_asked[0].save);
    EXPECT_EQ(g_log, (std::vector<std::string>{"7 b: cancelled", ": cancelled"}));

    g_log.clear();
    object_free(gone);
    g_asked[1].answer("only_home.txt");  // freed: nothing is called
    g_asked[0].answer("only_home.txt");
    EXPECT_EQ(g_log, (std::vector<std::string>{"7 b: only_home.txt"}));
    EXPECT_EQ(g_asked.size(), 2u);  // the answer was the dialog's: no second prompt

    // The queue answers first; outside any message no prompt can be shown.
    g_log.clear();
    vorn::dialog_queue_file("only_home.txt");
    object_method_typed(x, gensym("open"), 0, nullptr, nullptr);
    EXPECT_EQ(g_log, (std::vector<std::string>{": only_home.txt"}));
    char name[VN_MAX_PATH_CHARS] = "";
    vn_pathid path = 0;
    vn_fourcc type = 0;
    EXPECT_EQ(open_dialog(name, &path, &type, nullptr, 0), VN_ERR_CANCELLED);
    EXPECT_EQ(g_asked.size(), 2u);
    EXPECT_TRUE(console.has("post: no file prompt can be shown now: cancelled")) << console.all();
    vorn::dialog_set_later_asker(nullptr);
    object_free(x);
}

namespace choice {
struct Asked {
    std::string text;
    std::vector<std::string> choices;
    long preselect = 0;
    vn_object *asker = nullptr;
    vorn::ChoiceAnswer answer;
};
std::vector<Asked> g_asked;
bool g_can_show = true;
bool ask_later(const std::string &text, const std::vector<std::string> &choices, long preselect,
               vn_object *asker, vorn::ChoiceAnswer answer) {
    if (!g_can_show) return false;
    g_asked.push_back({text, choices, preselect, asker, std::move(answer)});
    return true;
}
std::vector<std::string> g_log;
void m_chosen(vn_object *, vn_symbol *sel, long argc, vn_atom *argv) {
    g_log.push_back(std::string(sel->s_name) + " " + vorn::atoms_to_text(argc, argv));
}
vn_class *chooser_class() {
    static vn_class *c = [] {
        vn_class *k = vorn::class_make("chooser", nullptr, nullptr, sizeof(vn_object));
        class_addmethod(k, reinterpret_cast<vn_method>(m_chosen), "chosen", VN_ARG_GIMME, VN_ARG_END);
        return k;
    }();
    return c;
}
}  // namespace choice

// A choice is answered by a message to its asker, with the asker's atoms then the choice:
// from the queue (a number, or a cancel) when no one can be asked, else later from the window;
// an asker freed meanwhile is sent nothing.
TEST_F(Paths, AChoiceIsAnsweredByAMessageToItsAsker) {
    using namespace choice;
    ConsoleCapture console;
    vn_object *x = object_alloc(chooser_class());
    vn_object *gone = object_alloc(chooser_class());
    const char *labels[] = {"1: 0", "2: 3.5", "3: x"};
    vn_atom file = A("f.csv");
    vn_symbol *chosen = gensym("chosen");

    // Headless: the queue's number, a cancel, a number beyond the choices; the default when
    // nothing is queued; a file name is left queued for the file dialog it belongs to.
    vorn::dialog_queue_file("3");
    EXPECT_EQ(choice_dialog(x, "which?", 3, labels, 2, chosen, 1, &file), VN_ERR_NONE);
    vorn::dialog_queue_cancel();
    EXPECT_EQ(choice_dialog(x, "which?", 3, labels, 2, chosen, 1, &file), VN_ERR_CANCELLED);
    vorn::dialog_queue_file("4");
    EXPECT_EQ(choice_dialog(x, "which?", 3, labels, 2, chosen, 1, &file), VN_ERR_CANCELLED);
    EXPECT_EQ(choice_dialog(x, "which?", 3, labels, 2, chosen, 1, &file), VN_ERR_NONE);
    vorn::dialog_queue_file("only_home.txt");
    EXPECT_EQ(choice_dialog(x, "which?", 3, labels, 9, chosen, 0, nullptr), VN_ERR_NONE);
    EXPECT_EQ(g_log, (std::vector<std::string>{"chosen f.csv 3", "chosen f.csv 2", "chosen 1"}));
    EXPECT_TRUE(console.has("error chooser: no choice 4: the choices are 1 to 3")) << console.all();
    char name[VN_MAX_PATH_CHARS] = "";
    vn_pathid path = 0;
    vn_fourcc type = 0;
    EXPECT_EQ(open_dialog(name, &path, &type, nullptr, 0), VN_ERR_NONE);
    EXPECT_STREQ(name, "only_home.txt");
    EXPECT_EQ(choice_dialog(x, "which?", 0, labels, 1, chosen, 0, nullptr), VN_ERR_BAD_ARG);
    EXPECT_EQ(choice_dialog(x, "which?", 3, labels, 1, nullptr, 0, nullptr), VN_ERR_BAD_ARG);

    // In windows: asked, and answered later; the asker's atoms were copied.
    g_log.clear();
    vorn::choice_set_later_asker(ask_later);
    {
        vn_atom mine[1] = {A("g.csv")};
        EXPECT_EQ(choice_dialog(x, "which?", 3, labels, 2, chosen, 1, mine), VN_ERR_NONE);
        mine[0] = A(99);
    }
    EXPECT_EQ(choice_dialog(gone, "which?", 2, labels, 1, chosen, 0, nullptr), VN_ERR_NONE);
    ASSERT_EQ(g_asked.size(), 2u);
    EXPECT_EQ(g_asked[0].text, "which?");
    EXPECT_EQ(g_asked[0].choices, (std::vector<std::string>{"1: 0", "2: 3.5", "3: x"}));
    EXPECT_EQ(g_asked[0].preselect, 2);
    EXPECT_EQ(g_asked[0].asker, x);
    EXPECT_TRUE(g_log.empty());
    object_free(gone);
    g_asked[1].answer(1);  // freed: nothing is sent
    g_asked[0].answer(3);
    EXPECT_EQ(g_log, (std::vector<std::string>{"chosen g.csv 3"}));
    // No question can be shown now: cancelled, said on the console.
    g_can_show = false;
    EXPECT_EQ(choice_dialog(x, "which?", 3, labels, 2, chosen, 0, nullptr), VN_ERR_CANCELLED);
    EXPECT_TRUE(console.has("post: no question can be shown now: cancelled")) << console.all();
    g_can_show = true;
    vorn::choice_set_later_asker(nullptr);
    object_free(x);
}

// A folder that is not there is said and kept in the search path: a file put there later is
// found. A folder given twice is searched once.
TEST_F(Paths, MissingFoldersAreSaidAndKept) {
    ConsoleCapture console;
    const std::string later = (root / "later").string();
    vorn::path_add_search(later);
    vorn::path_add_search(later);
    EXPECT_EQ(console.lines,
              std::vector<std::string>{"warn: path: no such folder \"" + later + "\"; kept in the search path"});
    fs::create_directories(root / "later");
    touch("later/late.txt", "late;\n");
    char name[VN_MAX_PATH_CHARS] = "late.txt";
    vn_pathid path = 0;
    vn_fourcc type = 0;
    ASSERT_EQ(locatefile_extended(name, &path, &type, nullptr, 0), VN_ERR_NONE);
    EXPECT_EQ(vorn::path_folder(path), later);
}

// What is no regular file is told apart from what is not there, so that a module can say which;
// the first bytes of a file are read without the rest.
TEST_F(Paths, FilesOfBytesSayWhyTheyCannotBeRead) {
    ASSERT_EQ(mkfifo((root / "home/pipe.txt").c_str(), 0600), 0);
    fs::create_directories(root / "home/folder.txt");
    const vn_pathid home = vorn::path_for_folder((root / "home").string());
    struct {
        const char *name;
        vn_err located, read, start;
        std::string whole, first;  // what the reads give, the first 4 bytes at most
    } const cases[] = {
        {"only_home.txt", VN_ERR_NONE, VN_ERR_NONE, VN_ERR_NONE, "a;\n", "a;\n"},
        {"both.txt", VN_ERR_NONE, VN_ERR_NONE, VN_ERR_NONE, "lib1;\n", "lib1"},
        {"nowhere.txt", VN_ERR_NOT_FOUND, VN_ERR_NOT_FOUND, VN_ERR_NOT_FOUND, "", ""},
        {"pipe.txt", VN_ERR_NOT_REGULAR, VN_ERR_NOT_REGULAR, VN_ERR_NOT_REGULAR, "", ""},
        {"folder.txt", VN_ERR_NOT_REGULAR, VN_ERR_NOT_REGULAR, VN_ERR_NOT_REGULAR, "", ""},
        {"/dev/zero", VN_ERR_NOT_REGULAR, VN_ERR_NOT_REGULAR, VN_ERR_NOT_REGULAR, "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        char name[VN_MAX_PATH_CHARS];
        std::snprintf(name, sizeof name, "%s", c.name);
        vn_pathid path = 0;
        vn_fourcc type = 0;
        EXPECT_EQ(locatefile_extended(name, &path, &type, nullptr, 0), c.located);
        if (c.located != VN_ERR_NONE) path = home;
        char *data = nullptr;
        long size = -1;
        EXPECT_EQ(sysfile_readbytes(name, path, &data, &size), c.read);
        EXPECT_EQ(std::string(data ? data : "", size_t(size)), c.whole);
        if (data) {
            EXPECT_EQ(data[size], '\0');
        }
        sysmem_freeptr(data);
        char head[4];
        size = -1;
        EXPECT_EQ(sysfile_readstart(name, path, head, sizeof head, &size), c.start);
        EXPECT_EQ(std::string(head, size_t(size)), c.first);
    }
    // Over 1 GiB is refused unread; its first bytes can still be read.
    std::ofstream(root / "home/huge.txt") << "table";
    fs::resize_file(root / "home/huge.txt", (1ull << 30) + 1);
    char *data = nullptr;
    long size = -1;
    EXPECT_EQ(sysfile_readbytes("huge.txt", home, &data, &size), VN_ERR_TOO_LARGE);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0);
    char head[8];
    EXPECT_EQ(sysfile_readstart("huge.txt", home, head, sizeof head, &size), VN_ERR_NONE);
    EXPECT_EQ(std::string(head, size_t(size)), std::string("table\0\0\0", 8));
}

TEST(FileUsage, CollectsNamesAndFolders) {
    vorn::FileUsage usage;
    fileusage_addfile(&usage, 0, "t.txt", 3);
    fileusage_addfile(nullptr, 0, "ignored", 1);
    ASSERT_EQ(usage.files.size(), 1u);
    EXPECT_EQ(usage.files[0].first, "t.txt");
    EXPECT_EQ(usage.files[0].second, 3);
}

}  // namespace
