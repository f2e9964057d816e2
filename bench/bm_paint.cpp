// Benchmarks of painting a view, each beside the paint of the same box holding a table of two
// values (the fixed cost of its surfaces, fills and compositing), so that results read as
// ratios. The view is 2048 by 2048; tables of a thousand to ten million values, with and
// without shadows, the envelope of tables up to 2^28 values (where the memory is free), and
// the walk over every element for comparison.
#include "module/main.h"
#include "view/grafel.h"
#include "tests/literal/drawbars_literal.h"
#include "view/paint.h"
#include "storage/tabledata.h"
#include "vorn/graphics/graphics.h"
#include "vorn/patcher/patcher.h"
#include "vorn/patcher/views.h"
#include "vorn/runtime/runtime.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <unistd.h>

#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 2048;

struct Scene {
    vorn::Patcher *patcher = nullptr;
    vorn::Box *box = nullptr;
    cairo_surface_t *target = nullptr;
    cairo_t *cr = nullptr;

    Scene(long n, bool shadow) {
        static bool registered = false;
        if (!registered) grafel_main(nullptr);
        registered = true;
        patcher = vorn::patcher_new();
        std::string text = "grafel @patching_rect 0 0 " + std::to_string(kSide) + " " +
                           std::to_string(kSide) + " @size " + std::to_string(n) +
                           " @range 1000 @shadowalpha " + (shadow ? "0.5" : "0");
        std::vector<std::vector<vn_atom>> msgs;
        std::string error;
        vorn::text_to_messages(text, msgs, &error);
        box = vorn::box_new_text(patcher, "v", msgs.at(0), &error);
        tabledata *store = view()->t.store;
        std::mt19937 rng(7);
        std::uniform_int_distribution<int32_t> value(0, 999);
        for (int32_t i = 0; i < store->size; ++i) store->values[i] = value(rng);
        target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
        cr = cairo_create(target);
    }
    ~Scene() {
        cairo_destroy(cr);
        cairo_surface_destroy(target);
        vorn::box_free(box);
        vorn::patcher_free(patcher);
    }
    grafel *view() const { return reinterpret_cast<grafel *>(box->inner); }
    void paint() {
        vorn::box_paint(box->inner, vorn::patcher_firstview(patcher), cr,
                        vn_rect{0, 0, double(kSide), double(kSide)});
        cairo_surface_flush(target);
    }
};

// Paints the view of n values, after `prepare` set it up.
template <class Prepare>
void run(benchmark::State &state, long n, bool shadow, Prepare prepare) {
    Scene scene(n, shadow);
    if (!scene.box) {
        state.SkipWithError("no view");
        return;
    }
    prepare(scene.view());
    // The first paint makes what later ones keep (the envelope's block summaries); a window
    // that follows a drag paints again and again.
    scene.paint();
    for (auto _ : state) {
        scene.paint();
        benchmark::ClobberMemory();
    }
}
void run(benchmark::State &state, long n, bool shadow) {
    run(state, n, shadow, [](grafel *) {});
}

// The paint of a view of N values, shadows off (0) or on (1).
void BM_Paint(benchmark::State &state) { run(state, state.range(0), state.range(1) != 0); }
BENCHMARK(BM_Paint)
    ->ArgsProduct({{1024, 1048576, 10485760}, {0, 1}})
    ->ArgNames({"", "shadow"})
    ->Unit(benchmark::kMillisecond);

// Whether the machine has memory free for a table of n values and the picture beside it; the
// reason to skip when not.
bool memory_for(benchmark::State &state, long n) {
    const long long need = static_cast<long long>(n) * 4 + (256ll << 20);
    const long long free = static_cast<long long>(sysconf(_SC_AVPHYS_PAGES)) * sysconf(_SC_PAGESIZE);
    if (free >= need + need / 4) return true;
    const std::string why = "skipped: a table of " + std::to_string(n) + " values needs " +
                            std::to_string(need >> 20) + " MB, and " + std::to_string(free >> 20) +
                            " MB are free";
    state.SkipWithError(why.c_str());
    return false;
}

// The paint of a view of N values with the envelope on: each column from the smallest of its
// values to the largest, found from the table's block summaries, so that it costs the width
// of the view rather than the length of the table.
void BM_PaintEnvelope(benchmark::State &state) {
    if (!memory_for(state, state.range(0))) return;
    run(state, state.range(0), state.range(1) != 0, [](grafel *x) { x->envelope = 1; });
}
BENCHMARK(BM_PaintEnvelope)
    ->ArgsProduct({{1 << 20, 10485760, 1 << 24, 1 << 27, 1 << 28}, {0, 1}})
    ->ArgNames({"", "shadow"})
    ->Unit(benchmark::kMillisecond);

// The paint of a view of N values zoomed 8 times on both axes, scrolled to the middle by
// whole pixels.
void BM_PaintZoomed(benchmark::State &state) {
    run(state, state.range(0), state.range(1) != 0, [](grafel *x) {
        x->zoomx = x->zoomy = 8;
        x->offsetx = x->offsety = -0.5;
    });
}
BENCHMARK(BM_PaintZoomed)
    ->ArgsProduct({{1048576}, {0, 1}})
    ->ArgNames({"", "shadow"})
    ->Unit(benchmark::kMillisecond);

// The same paint of a table of two values.
void BM_PaintEmpty(benchmark::State &state) { run(state, 2, false); }
BENCHMARK(BM_PaintEmpty)->Unit(benchmark::kMillisecond);

// The paint of a view of N values in draw style STYLE (1 bars, 2 lines, 3 steps): every
// column from the smallest of its values to the largest, one pass over the values.
void BM_PaintStyle(benchmark::State &state) {
    const auto style = static_cast<int32_t>(state.range(0));
    run(state, state.range(1), false, [style](grafel *x) { x->drawstyle = style; });
}
BENCHMARK(BM_PaintStyle)
    ->ArgsProduct({{1, 2, 3}, {10485760}})
    ->ArgNames({"STYLE", ""})
    ->Unit(benchmark::kMillisecond);

// The empty paint with the value and index labels and the grid.
void BM_PaintAxes(benchmark::State &state) {
    run(state, 2, false, [](grafel *x) { x->axes = x->grid = 1; });
}
BENCHMARK(BM_PaintAxes)->Unit(benchmark::kMillisecond);

// The paint of a view of N values with one overlaid table of N values.
void BM_PaintOverlay(benchmark::State &state) {
    const long n = state.range(0);
    tabledata *other = tabledata_new(gensym("bm_overlay"), static_cast<int32_t>(n), nullptr, nullptr);
    if (!other) return state.SkipWithError("no memory for the overlaid table");
    std::mt19937 rng(11);
    std::uniform_int_distribution<int32_t> value(0, 999);
    for (int32_t i = 0; i < other->size; ++i) other->values[i] = value(rng);
    run(state, n, false, [&state](grafel *x) {
        vn_atom name;
        atom_setsym(&name, gensym("bm_overlay"));
        object_attr_setvalueof(&x->j_box.b_ob, gensym("overlay"), 1, &name);
        if (x->overlaycount != 1) state.SkipWithError("the view took no overlay");
    });
    tabledata_release(other);
}
BENCHMARK(BM_PaintOverlay)->Arg(10485760)->Unit(benchmark::kMillisecond);

// The bars step alone, on a surface of the box's size: what a table adds to the paint. With the
// walk over every element (literal 1) it makes one fill per element, as the paint would
// without finding the elements that show.
void BM_Bars(benchmark::State &state) {
    Scene scene(state.range(0), state.range(1) != 0);
    const bool literal = state.range(2) != 0;
    vn_surface *s = jgraphics_image_surface_create(VN_IMAGE_FORMAT_ARGB32, kSide, kSide);
    vn_graphics *g = jgraphics_create(s);
    const vn_rgba point{0, 0, 0, 1};
    const grafel_paintframe p{grafel_frame_make(kSide, kSide, scene.view()->t.store), 1,
                              double(kSide) / 1000};
    for (auto _ : state) {
        jgraphics_set_source_jrgba(g, &point);
        (literal ? grafel_drawbars_literal : grafel_drawbars)(scene.view(), g, &point, p);
    }
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
}
BENCHMARK(BM_Bars)
    ->ArgsProduct({{1048576, 10485760}, {0, 1}, {0}})
    ->Args({1048576, 0, 1})
    ->Args({10485760, 0, 1})
    ->ArgNames({"", "shadow", "literal"})
    ->Unit(benchmark::kMillisecond);

// One fill of the whole box with a vertical gradient: the cost of the shadows' pixels when
// they are not cut into one column per element.
void BM_GradientFill(benchmark::State &state) {
    vn_surface *s = jgraphics_image_surface_create(VN_IMAGE_FORMAT_ARGB32, kSide, kSide);
    vn_graphics *g = jgraphics_create(s);
    vn_pattern *p = jgraphics_pattern_create_linear(0, 0, 0, kSide);
    jgraphics_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0.5);
    jgraphics_pattern_add_color_stop_rgba(p, 1, 0.47, 0.47, 0.47, 1);
    jgraphics_set_source(g, p);
    for (auto _ : state) jgraphics_rectangle_fill_fast(g, 0, 0, kSide, kSide);
    jgraphics_pattern_destroy(p);
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
}
BENCHMARK(BM_GradientFill)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
