// Benchmarks of the view's drawing into a table, each beside a baseline in the same run: a
// line segment across a long run of indexes against filling the same run, and one pencil
// drag event on a large table against the same on a small one (the event costs the same
// whatever the table's size; nothing is painted).
#include "module/main.h"
#include "view/grafel.h"
#include "vorn/patcher/patcher.h"
#include "vorn/patcher/views.h"
#include "vorn/runtime/runtime.h"

#include "engine/summary.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using pointer_fn = void (*)(vn_object *, vn_object *, vn_point, long);

struct Setup {
    vorn::Patcher *patcher;
    Setup() {
        vorn::patcher_setup();
        grafel_main(nullptr);
        vorn::console_set_sink([](const vorn::ConsoleLine &) {});
        patcher = vorn::patcher_new();
    }
};
Setup &setup() {
    static Setup s;
    return s;
}

// A view 160 by 145 on a private table of n values, freed with the guard.
struct View {
    vorn::Box *b;
    explicit View(int64_t n) {
        std::string error;
        std::vector<vn_atom> a(3);
        atom_setsym(&a[0], gensym("grafel"));
        atom_setsym(&a[1], gensym("@size"));
        atom_setlong(&a[2], n);
        b = vorn::box_new_text(setup().patcher, "", a, &error);
        if (!b) std::abort();
    }
    ~View() { vorn::box_free(b); }
    grafel *x() const { return reinterpret_cast<grafel *>(b->inner); }
    void event(const char *name, double px, double py) const {
        auto f = reinterpret_cast<pointer_fn>(object_getmethod(b->inner, gensym(name)));
        f(b->inner, vorn::patcher_firstview(setup().patcher), vn_point{px, py}, 0);
    }
};

// A line from the first index to the last: one segment across the whole table, in a view
// of the default range (128: a shallow line, one value over runs of indexes) and of a range
// far larger than the table (a steep line, a new value at every index). Each segment is a
// stroke of its own and keeps the old values of the whole run for undo.
void line_segment(benchmark::State &state, int64_t range) {
    int64_t n = state.range(0);
    View v(n);
    object_attr_setlong(v.b->inner, gensym("range"), range);
    v.x()->tool = GRAFEL_TOOL_LINE;
    for (auto _ : state) {
        v.x()->lastindex = 0;
        v.x()->t.store->values[0] = 0;
        v.event("mousedown", 159.999, 0);  // the last index, the highest value
        benchmark::DoNotOptimize(v.x()->t.store->values);
        benchmark::ClobberMemory();
    }
    v.event("mouseup", 159.999, 0);
    state.SetItemsProcessed(state.iterations() * n);
}
void BM_LineSegment(benchmark::State &state) { line_segment(state, 128); }
void BM_LineSegmentSteep(benchmark::State &state) { line_segment(state, 1 << 30); }
BENCHMARK(BM_LineSegment)->Arg(1048576);
BENCHMARK(BM_LineSegmentSteep)->Arg(1048576);

void BM_FillBaseline(benchmark::State &state) {
    std::vector<int32_t> v(static_cast<size_t>(state.range(0)));
    int32_t k = 0;
    for (auto _ : state) {
        std::fill(v.begin(), v.end(), ++k);
        benchmark::DoNotOptimize(v.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FillBaseline)->Arg(1048576);

// What the undo history of a segment cannot do without: the run's old values copied into
// memory that is not in the cache. The copies go round buffers that together are twice the
// size of the last-level cache of most machines, each written before, so that neither the
// cache nor the system's first touch of a page is in the figure.
void BM_HistoryCopyBaseline(benchmark::State &state) {
    const size_t n = static_cast<size_t>(state.range(0));
    const size_t rounds = std::max<size_t>(2, (size_t{64} << 20) / (n * sizeof(int32_t)));
    std::vector<int32_t> from(n, 7);
    std::vector<std::vector<int32_t>> to(rounds, std::vector<int32_t>(n, 1));
    size_t k = 0;
    for (auto _ : state) {
        std::vector<int32_t> &dst = to[k++ % rounds];
        std::copy(from.begin(), from.end(), dst.begin());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HistoryCopyBaseline)->Arg(1048576);

// An operation on n selected values, the history's copy of the run included: each is a step
// of its own, and the history lets the oldest go as they pile up past its limit.
void BM_Operation(benchmark::State &state, const char *message, long arg) {
    int64_t n = state.range(0);
    View v(n);
    for (int64_t i = 0; i < n; ++i) v.x()->t.store->values[i] = static_cast<int32_t>((i * 7919) % 128);
    v.x()->selstart = 0;
    v.x()->selend = static_cast<int32_t>(n);
    vn_symbol *sel = gensym(message);
    vn_atom a;
    atom_setlong(&a, arg);
    for (auto _ : state) {
        object_method_typed(v.b->inner, sel, arg ? 1 : 0, &a, nullptr);
        benchmark::DoNotOptimize(v.x()->t.store->values);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK_CAPTURE(BM_Operation, reverse, "reverse", 0)->Arg(1048576);
BENCHMARK_CAPTURE(BM_Operation, rotate, "rotate", 1000)->Arg(1048576);
BENCHMARK_CAPTURE(BM_Operation, shift, "shift", 3)->Arg(1048576);
BENCHMARK_CAPTURE(BM_Operation, smooth, "smooth", 0)->Arg(1048576);
// A window of 200,001 values costs the run's length, as the window of three does.
BENCHMARK_CAPTURE(BM_Operation, smooth_wide, "smooth", 100000)->Arg(1048576);
BENCHMARK_CAPTURE(BM_Operation, ramp, "ramp", 0)->Arg(1048576);

// Drags between two neighbouring indexes in the middle of a table of N values, each storing
// the pointer's value; the redraw clock runs now and then so that nothing piles up. With
// `summarised`, the table's block summaries are made first and follow it, as after a paint of
// its envelope, so that each write marks its blocks stale as well.
void pencil_drags(benchmark::State &state, bool summarised) {
    int64_t n = state.range(0);
    View v(n);
    if (summarised && !tabledata_summary_ready(v.x()->t.store)) return state.SkipWithError("no summaries");
    double x0 = 80.0, x1 = 80.0 + 160.0 / static_cast<double>(n);
    v.event("mousedown", x0, 50);
    long i = 0;
    for (auto _ : state) {
        v.event("mousedrag", (i & 1) ? x1 : x0, (i & 2) ? 40 : 60);
        if ((++i & 1023) == 0) {
            state.PauseTiming();
            vorn::advance(1000);
            state.ResumeTiming();
        }
    }
    v.event("mouseup", x0, 50);
}
void BM_PencilDrag(benchmark::State &state) { pencil_drags(state, false); }
BENCHMARK(BM_PencilDrag)->Arg(1024)->Arg(10000000);
void BM_PencilDragSummarised(benchmark::State &state) { pencil_drags(state, true); }
BENCHMARK(BM_PencilDragSummarised)->Arg(10000000);

}  // namespace

BENCHMARK_MAIN();
