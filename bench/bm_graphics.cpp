// Benchmarks of the host's graphics calls, each beside a baseline in the same run: one
// element's rectangle fill as a table view paints it, and the cycle of an off-screen surface
// (create, fill, paint into another, destroy) against memset of the same bytes.
#include "host/vn.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// One 1-pixel-wide rectangle fill, as the view does per element of a large table.
void BM_FillRect(benchmark::State &state) {
    vn_surface *s = jgraphics_image_surface_create(VN_IMAGE_FORMAT_ARGB32, 512, 128);
    vn_graphics *g = jgraphics_create(s);
    const vn_rgba point{0, 0, 0, 1};
    jgraphics_set_source_jrgba(g, &point);
    long i = 0;
    for (auto _ : state) {
        jgraphics_rectangle_fill_fast(g, (double)(i & 511), (double)(i % 127), 1, 1);
        ++i;
    }
    benchmark::DoNotOptimize(i);
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
}
BENCHMARK(BM_FillRect);

// The view's content surface in one paint: made, filled, painted into the box, destroyed.
void BM_SurfaceCycle(benchmark::State &state) {
    long n = state.range(0);
    vn_surface *target = jgraphics_image_surface_create(VN_IMAGE_FORMAT_ARGB32, n, n);
    vn_graphics *g = jgraphics_create(target);
    const vn_rgba bg{0.93, 0.93, 0.93, 1};
    for (auto _ : state) {
        vn_surface *s = jgraphics_image_surface_create(VN_IMAGE_FORMAT_ARGB32, n, n);
        vn_graphics *g1 = jgraphics_create(s);
        jgraphics_set_source_jrgba(g1, &bg);
        jgraphics_rectangle_fill_fast(g1, 0, 0, (double)n, (double)n);
        jgraphics_set_source_surface(g, s, 0, 0);
        jgraphics_rectangle(g, 0, 0, (double)n, (double)n);
        jgraphics_fill(g);
        jgraphics_destroy(g1);
        jgraphics_surface_destroy(s);
    }
    state.SetBytesProcessed(state.iterations() * n * n * 4 * 2);
    jgraphics_destroy(g);
    jgraphics_surface_destroy(target);
}
BENCHMARK(BM_SurfaceCycle)->Arg(2048)->Unit(benchmark::kMillisecond);

// The bytes the cycle writes (the new surface filled, the target painted), by memset.
void BM_MemsetBaseline(benchmark::State &state) {
    size_t bytes = (size_t)state.range(0) * (size_t)state.range(0) * 4;
    std::vector<unsigned char> a(bytes), b(bytes);
    int v = 0;
    for (auto _ : state) {
        std::memset(a.data(), ++v & 0xff, bytes);
        std::memset(b.data(), v & 0xff, bytes);
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (long)bytes * 2);
}
BENCHMARK(BM_MemsetBaseline)->Arg(2048)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
