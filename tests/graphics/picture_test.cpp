// The picture helper of the tests: a PNG round trip keeps every pixel, the comparison counts
// what differs beyond the tolerance, and a failure leaves the got and difference pictures.
#include "tests/support/picture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace testpic;

namespace {

// These tests write pictures to disk, compare them again through the helper, and check both its
// verdicts and the files a failed match leaves. `gradient_picture` supplies the known pixels, and
// `TempDir` gives the file test a folder of its own, removed on scope exit, so a fatal assertion
// that returns early still cleans up. The second test works in memory and covers the exact pixel
// and rectangle checks.
struct TempDir {
    std::string path;
    TempDir() {
        char tmpl[] = "/tmp/vorn-picture-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
};

// Pixels are stored row by row, so (x, y) sits at y * 16 + x. The largest channel values are 15 *
// 16 = 240 and 7 * 32 = 224, which fit a byte without wrapping.
Picture gradient_picture() {
    Picture p{16, 8, {}};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) p.pixels.push_back(Rgba8{(uint8_t)(x * 16), (uint8_t)(y * 32), 200, 255});
    p.pixels[5] = Rgba8{};  // one transparent pixel
    return p;
}

bool exists(const std::string &f) { return access(f.c_str(), F_OK) == 0; }

TEST(Picture, RoundTripAndComparison) {
    TempDir dir;
    std::string ref = dir.path + "/ref.png";
    Picture p = gradient_picture();
    ASSERT_TRUE(picture_save(p, ref));
    Picture back;
    ASSERT_TRUE(picture_load(ref, &back));
    EXPECT_EQ(back.pixels, p.pixels);
    EXPECT_TRUE(matches_file(p, ref));
    EXPECT_FALSE(exists(dir.path + "/ref.got.png"));

    Picture near = p;
    near.pixels[20].r += 2;  // within the tolerance of 2
    EXPECT_TRUE(matches_file(near, ref));
    // Index 20 is (4, 1), whose red goes from 64 to 67, one past the tolerance; index 21 is (5,
    // 1). The checks of the difference picture below rely on these positions.
    Picture off = p;
    off.pixels[20].r += 3;
    off.pixels[21] = Rgba8{};
    testing::AssertionResult r = matches_file(off, ref);
    EXPECT_FALSE(r);
    EXPECT_NE(std::string(r.message()).find("2 pixels differ"), std::string::npos) << r.message();
    EXPECT_TRUE(matches_file(off, ref, 2, 2));  // two allowed
    ASSERT_FALSE(matches_file(off, ref, 2, 1));
    Picture got, diff;
    ASSERT_TRUE(picture_load(dir.path + "/ref.got.png", &got));
    EXPECT_EQ(got.pixels, off.pixels);
    ASSERT_TRUE(picture_load(dir.path + "/ref.diff.png", &diff));
    EXPECT_TRUE(pixel_is(diff, 4, 1, Rgba8{128, 0, 0, 255}));
    EXPECT_EQ(diff.at(6, 1).g, diff.at(6, 1).r);  // an equal pixel is grey

    Picture small{4, 4, std::vector<Rgba8>(16)};
    EXPECT_FALSE(matches_file(small, ref));
    EXPECT_FALSE(matches_file(p, dir.path + "/missing.png"));
    EXPECT_TRUE(exists(dir.path + "/missing.got.png"));
}

TEST(Picture, ExactChecksNameTheFirstPixelThatDiffers) {
    Picture p = gradient_picture();
    EXPECT_TRUE(pixel_is(p, 1, 0, Rgba8{16, 0, 200, 255}));
    EXPECT_FALSE(pixel_is(p, 1, 0, Rgba8{17, 0, 200, 255}));
    EXPECT_TRUE(pixel_is(p, 1, 0, Rgba8{17, 0, 200, 255}, 1));
    Picture flat{10, 10, std::vector<Rgba8>(100, Rgba8{1, 2, 3, 4})};
    // Index 55 is (5, 5), so the first five rows stay uniform and the full scan must stop there.
    flat.pixels[55] = Rgba8{};
    EXPECT_TRUE(rect_is(flat, 0, 0, 10, 5, Rgba8{1, 2, 3, 4}));
    testing::AssertionResult r = rect_is(flat, 0, 0, 10, 10, Rgba8{1, 2, 3, 4});
    EXPECT_FALSE(r);
    EXPECT_NE(std::string(r.message()).find("(5, 5)"), std::string::npos) << r.message();
    EXPECT_FALSE(rect_is(flat, 5, 5, 6, 1, Rgba8{1, 2, 3, 4}));  // outside the picture
    // Half of 255 is 127.5 and rounds up to 128, while 2 is clamped to 255.
    EXPECT_EQ(rgba8(1, 0.5, 0, 2), (Rgba8{255, 128, 0, 255}));
}

}  // namespace
