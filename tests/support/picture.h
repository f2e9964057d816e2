// picture.h: pictures in tests. Load a PNG or take a cairo surface, check single pixels and
// rectangles of one colour exactly, and compare a whole picture with a reference PNG under
// a per-channel tolerance. A failed comparison writes NAME.got.png (what the test drew) and
// NAME.diff.png (the differing pixels in red, the rest faded) beside the reference, so a
// person can look; a missing reference writes NAME.got.png and fails.
//
// Use from any test file (every test program links this folder's library, vorn_test_support):
//
//   #include "tests/support/picture.h"
//   using namespace testpic;
//   Picture p = picture_of(surface);                       // or picture_load(path, &p)
//   EXPECT_TRUE(pixel_is(p, 3, 127, rgba8(0, 0, 0, 1)));   // exact
//   EXPECT_TRUE(rect_is(p, 32, 0, 48, 128, want));         // every pixel of the rectangle
//   EXPECT_TRUE(matches_reference(p, "view_bars"));        // tests/reference/view_bars.png
//
// Pixels are read as the PNG holds them: 8 bits each of red, green, blue and alpha, not
// premultiplied. To make or renew a reference on purpose, run the test with
// VORN_UPDATE_REFERENCES=1, then look at the PNG before committing it.
#pragma once

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testpic {

struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba8 &) const = default;
};
std::ostream &operator<<(std::ostream &os, const Rgba8 &c);

// A colour of four doubles from 0 to 1 in 8 bits per channel, as cairo stores it (so that an
// opaque colour set through the graphics calls reads back exactly).
Rgba8 rgba8(double r, double g, double b, double a);

struct Picture {
    int width = 0, height = 0;
    std::vector<Rgba8> pixels;  // row by row from the top left
    const Rgba8 &at(int x, int y) const { return pixels[(size_t)y * (size_t)width + (size_t)x]; }
};

// The pixels of an ARGB32 image surface (flushed first).
Picture picture_of(cairo_surface_t *s);
// Reads a PNG file; false (p untouched) when it cannot be read.
bool picture_load(const std::string &file, Picture *p);
// Writes a PNG file; false on failure.
bool picture_save(const Picture &p, const std::string &file);

// The largest difference of one channel between two colours.
int channel_difference(const Rgba8 &a, const Rgba8 &b);

// Exact checks, within `tolerance` per channel (0 for exact); a failure names the first
// pixel that differs and how many do.
testing::AssertionResult pixel_is(const Picture &p, int x, int y, Rgba8 want, int tolerance = 0);
testing::AssertionResult rect_is(const Picture &p, int x, int y, int width, int height, Rgba8 want,
                                 int tolerance = 0);

// The reference file of a name: tests/reference/NAME.png in the source tree.
std::string reference_path(const std::string &name);
// Compares with tests/reference/NAME.png: the sizes must agree, and at most `allowed` pixels
// may differ by more than `tolerance` in any channel.
testing::AssertionResult matches_reference(const Picture &got, const std::string &name, int tolerance = 2,
                                           long allowed = 0);
// The same against a reference file of any path (got and diff pictures go beside it).
testing::AssertionResult matches_file(const Picture &got, const std::string &reference, int tolerance = 2,
                                      long allowed = 0);

}  // namespace testpic
