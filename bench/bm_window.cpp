// Benchmarks of the windowed front end: one frame of a table's editor window of 2048 by 2048
// (the host's picture of its patcher with the menu bar, drawn into the window's texture and
// presented), after one pencil stroke across the view, beside the paint of a view of the same
// size holding two values (the fixed cost of a paint); and frames of a table of 2^28 values
// scrolled by the hand. SDL draws off screen here: no display.
#include "module/main.h"
#include "storage/tabledata.h"
#include "view/grafel.h"
#include "vorn/app/window/window.h"
#include "vorn/graphics/graphics.h"
#include "vorn/patcher/patcher.h"
#include "vorn/patcher/patcherpicture.h"
#include "vorn/patcher/views.h"
#include "vorn/runtime/runtime.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

constexpr int kSide = 2048;

bool setup() {
    static bool ok = [] {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // as the program draws
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
        grafel_main(nullptr);
        return true;
    }();
    return ok;
}

vorn::Box *typed(vorn::Patcher *p, const char *name, const std::string &text) {
    std::vector<std::vector<vn_atom>> msgs;
    std::string error;
    vorn::text_to_messages(text, msgs, &error);
    return msgs.empty() ? nullptr : vorn::box_new_text(p, name, msgs[0], &error);
}

// A table of n values with its editor open at 2048 by 2048, one pencil stroke drawn across
// its view, and the window that shows it.
struct EditorFrame {
    vorn::Patcher *patcher = nullptr;
    vorn::Window w;
    vorn::Box *box = nullptr;  // the editor's view

    explicit EditorFrame(long n, bool stroke = true) {
        patcher = vorn::patcher_new();
        vorn::patcher_set_current(patcher);
        vorn::Box *t = typed(patcher, "t", "table @size " + std::to_string(n));
        if (!t || !vorn::box_dblclick(t)) return;
        vorn::run_deferred();
        vorn::Patcher *editor = vorn::window_find("t");
        vn_object *view = vorn::patcher_firstview(editor);
        if (!view) return;
        vorn::view_set_rect(view, vn_rect{100, 100, kSide, kSide});
        vorn::Box *v = vorn::box_find("t.view");
        if (!v) return;
        if (stroke) {
            vorn::box_mouse(v, "down", vn_point{10, 1800}, 0);
            vorn::box_mouse(v, "drag", vn_point{1000, 300}, 0);
            vorn::box_mouse(v, "drag", vn_point{2000, 1000}, 0);
            vorn::box_mouse(v, "up", vn_point{2000, 1000}, 0);
        }
        vorn::run_deferred();
        box = v;
        w.patcher = editor;
        w.view = view;
        w.bar = vorn::kMenuBarHeight;
        vorn::patcher_picture_size(editor, view, &w.width, &w.height);
        w.win = SDL_CreateWindow("frame", 0, 0, w.width, w.height + w.bar, SDL_WINDOW_HIDDEN);
        if (w.win) w.renderer = SDL_CreateRenderer(w.win, -1, SDL_RENDERER_SOFTWARE);
    }
    ~EditorFrame() {
        if (w.texture) SDL_DestroyTexture(w.texture);
        if (w.renderer) SDL_DestroyRenderer(w.renderer);
        if (w.win) SDL_DestroyWindow(w.win);
        vorn::patcher_free(patcher);
        vorn::run_deferred();
    }
};

// One frame of the editor window on a table of N values: paint, upload, present.
void BM_Frame(benchmark::State &state) {
    if (!setup()) return state.SkipWithError("SDL cannot draw off screen");
    EditorFrame f(state.range(0));
    if (!f.w.renderer) return state.SkipWithError("no editor window");
    for (auto _ : state) {
        vorn::window_paint(f.w);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Frame)->Arg(1024)->Arg(10485760)->Unit(benchmark::kMillisecond);

// One frame of the editor window on a table of N values with the envelope on (Show Every
// Value), zoomed in four times across and scrolled by a hand drag of a few pixels before each
// frame, as the window follows the user's hand: where a column holds many values, each frame
// finds its spread from the table's block summaries.
void BM_FrameScrolled(benchmark::State &state) {
    if (!setup()) return state.SkipWithError("SDL cannot draw off screen");
    const long n = state.range(0);
    const long long need = static_cast<long long>(n) * 4 + (512ll << 20);
    const long long free = static_cast<long long>(sysconf(_SC_AVPHYS_PAGES)) * sysconf(_SC_PAGESIZE);
    if (free < need + need / 4) {
        const std::string why = "skipped: a table of " + std::to_string(n) + " values needs " +
                                std::to_string(need >> 20) + " MB, and " + std::to_string(free >> 20) + " MB are free";
        return state.SkipWithError(why.c_str());
    }
    EditorFrame f(n, false);
    if (!f.w.renderer || !f.box) return state.SkipWithError("no editor window");
    auto *x = reinterpret_cast<grafel *>(f.box->inner);
    tabledata *d = x->t.store;
    // Values that spread over the range, cheaply made for tables of any length.
    uint32_t seed = 7;
    for (int32_t i = 0; i < d->size; ++i) d->values[i] = static_cast<int32_t>((seed = seed * 1664525u + 1013904223u) >> 25);
    tabledata_notify(d);
    x->envelope = 1;
    x->zoomx = 4;
    x->offsetx = -0.25;
    x->tool = GRAFEL_TOOL_HAND;
    vorn::box_mouse(f.box, "down", vn_point{1000, 1000}, 0);
    vorn::window_paint(f.w);  // the first frame makes the summaries
    long k = 0;
    for (auto _ : state) {
        // Back and forth by 6 pixels a frame.
        const long step = k++ % 16;
        vorn::box_mouse(f.box, "drag", vn_point{1000.0 + 6.0 * double(step < 8 ? step : 16 - step), 1000}, 0);
        vorn::window_paint(f.w);
        benchmark::ClobberMemory();
    }
    vorn::box_mouse(f.box, "up", vn_point{1000, 1000}, 0);
}
BENCHMARK(BM_FrameScrolled)->Arg(1024)->Arg(1 << 28)->Unit(benchmark::kMillisecond);

// The paint of a view of 2048 by 2048 holding two values, into a surface of its size.
void BM_PaintEmpty(benchmark::State &state) {
    if (!setup()) return state.SkipWithError("SDL cannot draw off screen");
    vorn::Patcher *p = vorn::patcher_new();
    vorn::Box *b = typed(p, "v", "grafel @patching_rect 0 0 2048 2048 @size 2 @range 1000");
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
    cairo_t *cr = cairo_create(s);
    for (auto _ : state) {
        if (b) vorn::box_paint(b->inner, vorn::patcher_firstview(p), cr, vn_rect{0, 0, kSide, kSide});
        cairo_surface_flush(s);
        benchmark::ClobberMemory();
    }
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    vorn::patcher_free(p);
}
BENCHMARK(BM_PaintEmpty)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
