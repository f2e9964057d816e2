// Pictures from the command line: `render` paints one box into a transparent PNG of its size,
// `snapshot` draws the current patcher as its window shows it. Each runs the vorn program on
// a script and checks the PNG it wrote against a reference, and the pixels a rule fixes.
#include "tests/support/picture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace testpic;

namespace {

struct Run {
    std::string dir;  // the scratch folder the script ran in
    std::string out;  // what vorn printed, both streams
    int status = -1;
};

// Runs `script` in a new scratch folder with the test box module loaded, and the host's test
// module of windows.
Run run_vorn(const std::string &script, const std::string &env = "") {
    Run r;
    char tmpl[] = "/tmp/vorn-pictures-XXXXXX";
    r.dir = mkdtemp(tmpl);
    std::ofstream(r.dir + "/s.vorn") << script;
    std::string cmd = env + std::string("'") + VORN_BINARY_DIR + "/vorn' --module '" + VORN_BINARY_DIR +
                      "/tests/testshapes.vmod' --module '" + VORN_BINARY_DIR + "/uitest.vmod' '" + r.dir +
                      "/s.vorn' 2>&1";
    FILE *p = popen(cmd.c_str(), "r");
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

struct Scratch {
    Run run;
    explicit Scratch(const std::string &script, const std::string &env = "")
        : run(run_vorn(script, env)) {}
    ~Scratch() { std::system(("rm -rf '" + run.dir + "'").c_str()); }
    std::string text(const std::string &name) const {
        std::ifstream in(run.dir + "/" + name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    Picture load(const std::string &name) const {
        Picture p;
        EXPECT_TRUE(picture_load(run.dir + "/" + name, &p)) << name << " was not written; vorn said:\n" << run.out;
        return p;
    }
};

TEST(Pictures, RenderPaintsOneBoxIntoATransparentPictureOfItsSize) {
    Scratch s("new shapes testshapes @patching_rect 30 40 90 44\n"
              "render shapes shapes.png\n");
    ASSERT_EQ(s.run.status, 0) << s.run.out;
    Picture p = s.load("shapes.png");
    ASSERT_EQ(p.width, 90);
    ASSERT_EQ(p.height, 44);
    EXPECT_TRUE(rect_is(p, 0, 0, 90, 2, Rgba8{}));  // the border the box leaves unpainted
    EXPECT_TRUE(rect_is(p, 0, 0, 2, 44, Rgba8{}));  // no outlet tab either: a window adds those
    EXPECT_TRUE(rect_is(p, 6, 6, 20, 12, Rgba8{255, 0, 0, 255}));  // at the box's origin, not the patcher's
    EXPECT_TRUE(pixel_is(p, 3, 3, rgba8(1, 0.95, 0.7, 1)));
    EXPECT_TRUE(matches_reference(p, "render_shapes"));
}

TEST(Pictures, SnapshotDrawsThePatcherAsItsWindowShowsIt) {
    Scratch s("new t table snap 16\n"
              "new p print\n"
              "connect t 0 p 0\n"
              "new shapes testshapes @patching_rect 300 100 90 44\n"
              "snapshot patcher.png\n");
    ASSERT_EQ(s.run.status, 0) << s.run.out;
    Picture p = s.load("patcher.png");
    ASSERT_EQ(p.width, 640);  // the patcher's size
    ASSERT_EQ(p.height, 480);
    const Rgba8 canvas = rgba8(0.87, 0.87, 0.87, 1), fill = rgba8(0.97, 0.97, 0.97, 1);
    EXPECT_TRUE(rect_is(p, 0, 0, 640, 100, canvas));
    // The table box at 100 100 120 22: framed, its left end free of text.
    EXPECT_TRUE(rect_is(p, 101, 103, 2, 16, fill));
    EXPECT_TRUE(pixel_is(p, 100, 110, rgba8(0.3, 0.3, 0.3, 1)));
    // The UI box by its own paint, over the canvas where it leaves its border.
    EXPECT_TRUE(rect_is(p, 306, 106, 20, 12, Rgba8{255, 0, 0, 255}));
    EXPECT_TRUE(pixel_is(p, 300, 100, canvas));
    EXPECT_TRUE(matches_reference(p, "snapshot_table"));
}

TEST(Pictures, AWindowSnapshotHasTheSizeOfTheWindowAndFollowsIt) {
    Scratch s("new t uibox\n"
              "dblclick t\n"
              "window t snapshot first.png\n"
              "window t size 320 240\n"
              "window t snapshot resized.png\n");
    ASSERT_EQ(s.run.status, 0) << s.run.out;
    Picture first = s.load("first.png"), resized = s.load("resized.png");
    EXPECT_EQ(first.width, 300);
    EXPECT_EQ(first.height, 300);
    EXPECT_EQ(resized.width, 320);
    EXPECT_EQ(resized.height, 240);
    EXPECT_TRUE(pixel_is(resized, 319, 239, rgba8(0.87, 0.87, 0.87, 1)));  // the canvas to the corner
}

long count(const std::string &text, const std::string &what) {
    long n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

// .svg and .pdf give vector pictures of the same drawing: each element of a small table one
// filled shape of the point colour, shadows as shapes too, no pixels inside.
TEST(Pictures, VectorPicturesKeepTheDrawingAsShapes) {
    Scratch s("new v grafel @name vec @size 8 @patching_rect 0 0 160 100\n"
              "send v set 0 1 5 3 7 2 6 4 0\n"
              "render v v.svg\n"
              "render v v.pdf\n"
              "new w grafel @name vecshadow @size 8 @patching_rect 200 0 160 100\n"
              "attr w shadowalpha 0.5\n"
              "send w set 0 1 5 3 7 2 6 4 0\n"
              "render w w.svg\n"
              "snapshot s.svg\n"
              "snapshot s.pdf\n"
              "render w w.PNG\n",
              // cairo's SVG surfaces (1.16) lose memory of their own: a second document, and
              // each surface painted into one. The sanitizer pass leaves this run's leaks to it.
              "ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\" ");
    ASSERT_EQ(s.run.status, 0) << s.run.out;
    const std::string v = s.text("v.svg"), w = s.text("w.svg"), snap = s.text("s.svg");
    for (const std::string *svg : {&v, &w, &snap}) {
        EXPECT_EQ(svg->rfind("<?xml", 0), 0u) << *svg;
        EXPECT_NE(svg->find("<svg"), std::string::npos);
        EXPECT_NE(svg->find("</svg>"), std::string::npos);
        EXPECT_EQ(svg->find("<image"), std::string::npos) << "no pixels inside:\n" << *svg;
    }
    EXPECT_NE(v.find("width=\"160px\" height=\"100px\""), std::string::npos) << v;
    EXPECT_NE(snap.find("width=\"640px\" height=\"480px\""), std::string::npos);
    EXPECT_EQ(count(v, "<path"), 8) << v;
    EXPECT_EQ(count(v, "fill:rgb(0%,0%,0%)"), 8) << v;
    EXPECT_GE(count(w, "fill:url(#linear"), 1) << "the shadows' gradient:\n" << w;
    for (const char *pdf : {"v.pdf", "s.pdf"}) {
        const std::string t = s.text(pdf);
        EXPECT_EQ(t.rfind("%PDF-", 0), 0u) << pdf;
        EXPECT_NE(t.find("%%EOF", t.size() > 16 ? t.size() - 16 : 0), std::string::npos) << pdf;
    }
    Picture png = s.load("w.PNG");  // any other name is a PNG, as before
    EXPECT_EQ(png.width, 160);
}

// Each draw style keeps its drawing as the shapes it draws: the bars one filled path of a
// rectangle per element, the lines one stroke through a point per element, the steps one
// stroke of a level and an upright segment per element.
TEST(Pictures, VectorPicturesOfEachStyleHoldItsShapes) {
    Scratch s("new b grafel @size 8 @range 8 @patching_rect 0 0 160 100 @drawstyle 1\n"
              "send b set 0 1 5 3 7 2 6 4 0\n"
              "render b b.svg\n"
              "new l grafel @size 8 @range 8 @patching_rect 0 0 160 100 @drawstyle 2\n"
              "send l set 0 1 5 3 7 2 6 4 0\n"
              "render l l.svg\n"
              "new s grafel @size 8 @range 8 @patching_rect 0 0 160 100 @drawstyle 3\n"
              "send s set 0 1 5 3 7 2 6 4 0\n"
              "render s s.svg\n",
              "ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\" ");
    ASSERT_EQ(s.run.status, 0) << s.run.out;
    const std::string b = s.text("b.svg"), l = s.text("l.svg"), st = s.text("s.svg");
    for (const std::string *svg : {&b, &l, &st}) EXPECT_EQ(svg->find("<image"), std::string::npos) << *svg;
    // Element 1 (value 5 of range 8 in a box 100 high) from 25 down to the bottom, 19 wide.
    EXPECT_EQ(count(b, "fill:rgb(0%,0%,0%)"), 1) << b;
    EXPECT_EQ(count(b, " Z"), 8) << b;
    EXPECT_NE(b.find("M 20 25 L 39 25 L 39 100 L 20 100 Z"), std::string::npos) << b;
    // Through the middle of each value's band at the middle of each element.
    EXPECT_EQ(count(l, "stroke:rgb(0%,0%,0%)"), 1) << l;
    EXPECT_NE(l.find("d=\"M 9.5 81.25 L 29.5 31.25 L 49.5 56.25 L 69.5 6.25 L 89.5 68.75 L 109.5 18.75 "
                     "L 129.5 43.75 L 150 93.75 \""),
              std::string::npos)
        << l;
    EXPECT_EQ(count(st, "stroke:rgb(0%,0%,0%)"), 1) << st;
    EXPECT_EQ(count(st, " L "), 15) << st;
    EXPECT_NE(st.find("M 0 81.25 L 20 81.25 L 20 31.25 L 40 31.25 "), std::string::npos) << st;
}

}  // namespace
