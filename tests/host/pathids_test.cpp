// Folder ids, in a program of their own: they run out after 32767 folders, and a program
// that used them all cannot give any back.
#include "tests/host/support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Past the last id a new folder is refused with an error that says so, while every folder
// known before keeps its id, the default folder among them: a file in the script's own folder
// is still found, saved and named with its folder.
TEST(PathIds, RunOutWithAClearErrorAndKeepTheKnownFolders) {
    const fs::path root = fs::temp_directory_path() / ("vn_pathids_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "home/sub");
    vorn::path_set_default((root / "home").string());
    ConsoleCapture console;

    std::vector<vn_pathid> ids;
    for (int i = 0; i < 40000; ++i) {
        vn_pathid id = vorn::path_for_folder("/vn-no-such-root/f" + std::to_string(i));
        if (!id) break;
        ids.push_back(id);
    }
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.back(), 32767);
    EXPECT_TRUE(console.has("error: too many folders (32767)")) << console.lines.size();
    for (size_t i : {size_t{0}, size_t{5}, ids.size() - 1})
        EXPECT_EQ(vorn::path_for_folder("/vn-no-such-root/f" + std::to_string(i)), ids[i]) << i;
    const vn_pathid home = path_getdefault();
    EXPECT_NE(home, 0);
    EXPECT_EQ(vorn::path_folder(home), (root / "home").string());

    console.lines.clear();
    char name[VN_MAX_PATH_CHARS] = "t.txt";
    vn_pathid path = 0;
    vn_fourcc type = 0;
    vorn::dialog_queue_file("t.txt");
    ASSERT_EQ(saveasdialog_extended(name, &path, &type, nullptr, 0), VN_ERR_NONE);
    EXPECT_STREQ(name, "t.txt");
    EXPECT_EQ(path, home);
    // A folder of its own needs an id that is no longer there.
    vorn::dialog_queue_file("sub/t.txt");
    EXPECT_NE(saveasdialog_extended(name, &path, &type, nullptr, 0), VN_ERR_NONE);
    EXPECT_EQ(console.lines, std::vector<std::string>{"error: too many folders (32767)"});
    fs::remove_all(root);
}

}  // namespace
