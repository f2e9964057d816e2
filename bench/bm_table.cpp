// Benchmarks of the table engine, the store and table files, each beside a baseline in the
// same run so that results read as ratios. Memory figures come from counting the heap: this
// program stands in for malloc and friends, so every allocation of the host and the module
// passes through the counters below.
#include "engine/commontable.h"
#include "engine/scan.h"
#include "module/main.h"
#include "storage/numberfile.h"
#include "storage/soundfile.h"
#include "storage/tabledata.h"
#include "table/table.h"
#include "table/tablewindow.h"
#include "vorn/patcher/clipboard.h"
#include "vorn/patcher/hostboxes.h"
#include "vorn/patcher/patcher.h"
#include "vorn/patcher/patcherfile.h"
#include "vorn/runtime/runtime.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <random>
#include <string>
#include <vector>

// [SECTION] heap counting
extern "C" void *__libc_malloc(size_t);
// These are glibc's own allocator entry points under their internal names. The replacements below
// must go through them, because a call to plain malloc from inside malloc would come straight back
// to itself and never end.
extern "C" void *__libc_calloc(size_t, size_t);
extern "C" void *__libc_realloc(void *, size_t);
extern "C" void __libc_free(void *);

namespace {
// Both counters start from constants, so they are ready before any constructor of a global object
// runs and allocates. They count usable block sizes, which can exceed the request: glibc on a
// 64-bit machine gives malloc(5) a block of 24 usable bytes, so 24 is added here and the same 24
// comes off when the block is freed.
long long g_heap_now = 0;
long long g_heap_peak = 0;
// Runs inside every allocation, so nothing in it may allocate; doing so would re-enter malloc. A
// null pointer, from a failed allocation, leaves the counters alone. The peak moves only upwards
// here, and a benchmark that wants the peak of one step lowers it to g_heap_now first.
void heap_add(void *p) {
    if (!p) return;
    g_heap_now += (long long)malloc_usable_size(p);
    if (g_heap_now > g_heap_peak) g_heap_peak = g_heap_now;
}
// Must be called while the block is still allocated, since the size is read from the block itself.
// The peak is left as it is.
void heap_sub(void *p) {
    if (p) g_heap_now -= (long long)malloc_usable_size(p);
}
}  // namespace

extern "C" void *malloc(size_t n) {
    void *p = __libc_malloc(n);
    heap_add(p);
    return p;
}
extern "C" void *calloc(size_t n, size_t m) {
    void *p = __libc_calloc(n, m);
    heap_add(p);
    return p;
}
extern "C" void *realloc(void *old, size_t n) {
    // The old size has to be taken off before the call: once realloc succeeds, the old pointer may
    // no longer name a live block and cannot be asked for its size. A null old pointer, which
    // makes realloc act as malloc, takes off nothing.
    heap_sub(old);
    void *p = __libc_realloc(old, n);
    if (p) {
        heap_add(p);
    } else if (old) {
        heap_add(old);  // the old block stays when realloc fails
    }
    return p;
}
extern "C" void free(void *p) {
    // Counted first, because after the release the block's size can no longer be read.
    heap_sub(p);
    __libc_free(p);
}

// [SECTION] fixture: the module loaded into the host, boxes made as a patcher makes them
namespace {

vn_common_symbols *syms() { return common_symbols_gettable(); }

// The receiving end of the benchmarks: it keeps the last integer sent to it, so that the work
// before it has a visible result. The object header has to stay the first member, since pointers
// are cast between vn_object and sink in both directions.
struct sink {
    vn_object ob;
    vn_int last;
};
void sink_int(vn_object *x, vn_int n) { reinterpret_cast<sink *>(x)->last = n; }
// Finds its class by name at the time of the call, so setup_host must have registered benchsink
// before a sink is made. The name here and the one given to class_new have to agree. The arguments
// are ignored.
void *sink_new(vn_symbol *, long, vn_atom *) {
    return object_alloc(class_findbyname(gensym("box"), gensym("benchsink")));
}

// Temporary folder for the files the benchmarks write, set once by setup_host and also made the
// host's default path. A file written through path_getdefault() can therefore be found again as
// g_folder plus its name.
std::string g_folder;

void setup_host() {
    // The benchmark library may call one benchmark function several times while it settles on an
    // iteration count, and each call builds its fixture anew. The flag keeps the classes from
    // being registered, and the folder from being made, a second time.
    static bool done = false;
    if (done) return;
    done = true;
    vorn::patcher_setup();
    vorn::hostboxes_setup();
    grafel_main(nullptr);
    vn_class *c = class_new("benchsink", reinterpret_cast<vn_method>(sink_new), nullptr,
                            sizeof(sink), nullptr, 0, VN_ARG_GIMME, VN_ARG_END);
    class_addmethod(c, reinterpret_cast<vn_method>(sink_int), "int", VN_ARG_LONG, VN_ARG_END);
    class_register(syms()->s_box, c);
    // A writable array rather than a pointer to a literal, because mkdtemp replaces the six X
    // characters in place. The result is then copied into g_folder, so the array may go out of
    // scope.
    char tmpl[] = "/tmp/vorn-bench-XXXXXX";
    g_folder = mkdtemp(tmpl);
    vorn::path_set_default(g_folder);
    // Console lines of the host go to stderr, which keeps them out of the results the benchmark
    // library prints on stdout.
    vorn::console_set_sink([](const vorn::ConsoleLine &l) {
        fprintf(stderr, "%s\n", vorn::format_line(l).c_str());
    });
}

// A table box of n values, filled by fill(i), with its left outlet feeding a sink.
struct bench_table {
    vn_object *box = nullptr;
    vn_object *out = nullptr;
    // Makes the box the way typed text would, with the size given as an attribute, then writes the
    // values straight into the store without sending messages. The loop runs to the size the store
    // reports, not to n, so it stays inside the memory the table really has.
    bench_table(long n, int32_t (*fill)(long)) {
        setup_host();
        vn_atom args[2];
        atom_setsym(&args[0], gensym("@size"));
        atom_setlong(&args[1], n);
        box = object_new_typed(syms()->s_box, gensym("table"), 2, args);
        out = object_new_typed(syms()->s_box, gensym("benchsink"), 0, nullptr);
        vorn::connect(box, 0, out, 0);
        tabledata *s = engine()->store;
        for (long i = 0; i < s->size; i++) s->values[i] = fill(i);
    }
    // The table, which is the sending end of the connection, goes before the sink it feeds.
    ~bench_table() {
        object_free(box);
        object_free(out);
    }
    // Works because the box pointer is the start of a table object, whose member t is the engine.
    // The benchmarks use it to call engine functions directly, without a message.
    commontable *engine() const { return &reinterpret_cast<table *>(box)->t; }
    tabledata *store() const { return engine()->store; }
};

// The value depends on the index alone, so a benchmark and its baseline work on the same numbers.
// Seeding with i + 1 keeps index 0 off seed 0, which this generator treats as seed 1 and which
// would make the first two values equal. The multiplier is 48271, so index 0 gives 48271, index 1
// gives 96542, and index 2 gives 144813 % 100000 = 44813.
int32_t fill_random(long i) {
    return int32_t(std::minstd_rand(uint32_t(i) + 1)() % 100000u);
}
int32_t fill_rising(long i) { return int32_t(i); }

}  // namespace

// [SECTION] dispatch
static void BM_MessageInt(benchmark::State &state) {
    bench_table t(128, fill_random);
    vn_symbol *s_int = syms()->s_int;  // as a caller keeps it
    vn_atom a;
    vn_int i = 0;
    for (auto _ : state) {
        // The atom is filled in place, as BM_CallBaseline fills it: what is measured is the
        // delivery, not the caller's call to set an atom.
        a.a_type = VN_ATOM_INT;
        // The mask keeps the index within the 128 values of the table: 127 is followed by 0, not
        // 128. It works as a wrap because 128 is a power of two; another table size would need
        // another way to wrap.
        a.a_w.w_long = i++ & 127;
        vorn::object_send(t.box, 0, s_int, 1, &a);
    }
    benchmark::DoNotOptimize(reinterpret_cast<sink *>(t.out)->last);
}
BENCHMARK(BM_MessageInt);

// The same table and the same run of indices as BM_MessageInt, but with the engine function called
// directly. The difference between the two is the price of delivering the message.
static void BM_DirectInt(benchmark::State &state) {
    bench_table t(128, fill_random);
    vn_int i = 0;
    for (auto _ : state) commontable_int(t.engine(), i++ & 127);
    benchmark::DoNotOptimize(reinterpret_cast<sink *>(t.out)->last);
}
BENCHMARK(BM_DirectInt);

// The output alone: one integer through the left outlet into the sink. Every reduction
// below ends with one such output, which bounds the ratios of small tables.
static void BM_OutletInt(benchmark::State &state) {
    bench_table t(128, fill_random);
    vn_int i = 0;
    for (auto _ : state) outlet_int(t.engine()->valueoutlet, i++);
    benchmark::DoNotOptimize(reinterpret_cast<sink *>(t.out)->last);
}
BENCHMARK(BM_OutletInt);

// What a delivery cannot do without: the receiver's int method called through its function
// pointer with the value of the same atom.
static void BM_CallBaseline(benchmark::State &state) {
    bench_table t(128, fill_random);
    // The method is looked up once, outside the loop, so the lookup is not timed. The pointer type
    // has to match the signature of sink_int, since the compiler cannot check a call through a
    // cast pointer.
    auto fn = reinterpret_cast<void (*)(vn_object *, vn_int)>(object_getmethod(t.out, syms()->s_int));
    vn_object *dst = t.out;
    vn_int i = 0;
    for (auto _ : state) {
        vn_atom a;
        a.a_type = VN_ATOM_INT;
        a.a_w.w_long = i++;
        // Hiding the function pointer and the receiver from the optimizer on each pass forces a
        // real indirect call; otherwise the compiler might work out the target and inline the
        // single store it does.
        benchmark::DoNotOptimize(fn);
        benchmark::DoNotOptimize(dst);
        fn(dst, a.a_w.w_long);
    }
    benchmark::DoNotOptimize(reinterpret_cast<sink *>(t.out)->last);
}
BENCHMARK(BM_CallBaseline);

// [SECTION] one-pass reductions
static void BM_Sum(benchmark::State &state) {
    bench_table t(state.range(0), fill_random);
    for (auto _ : state) commontable_sum(t.engine());
    benchmark::DoNotOptimize(reinterpret_cast<sink *>(t.out)->last);
    // Bytes of the allocated block over the number of values. With 4-byte values, 4 is the floor,
    // and anything above it is room the block holds beyond the values.
    state.counters["table_bytes_per_value"] =
        double(sysmem_ptrsize(t.store()->values)) / double(t.store()->size);
}
static void BM_SumBaseline(benchmark::State &state) {
    bench_table t(state.range(0), fill_random);
    const int32_t *v = t.store()->values;
    long n = t.store()->size;
    for (auto _ : state) {
        // The sum is unsigned because it overflows 32 bits: 2^24 values averaging about 50000 come
        // to some 8.4e11. Unsigned arithmetic wraps by definition, whereas signed overflow would
        // be undefined.
        uint32_t s = std::accumulate(v, v + n, uint32_t(0),
                                     [](uint32_t a, int32_t b) { return a + uint32_t(b); });
        benchmark::DoNotOptimize(s);
    }
}
static void BM_Max(benchmark::State &state) {
    bench_table t(state.range(0), fill_random);
    for (auto _ : state) commontable_max(t.engine());
    benchmark::DoNotOptimize(reinterpret_cast<sink *>(t.out)->last);
}
static void BM_Min(benchmark::State &state) {
    bench_table t(state.range(0), fill_random);
    for (auto _ : state) commontable_min(t.engine());
    benchmark::DoNotOptimize(reinterpret_cast<sink *>(t.out)->last);
}
static void BM_MaxBaseline(benchmark::State &state) {
    bench_table t(state.range(0), fill_random);
    const int32_t *v = t.store()->values;
    long n = t.store()->size;
    for (auto _ : state) benchmark::DoNotOptimize(*std::max_element(v, v + n));
}
static void BM_Inv(benchmark::State &state) {
    bench_table t(state.range(0), fill_rising);
    vn_int target = state.range(0) - 1;  // the walk covers the whole table
    for (auto _ : state) commontable_inv(t.engine(), target);
    benchmark::DoNotOptimize(reinterpret_cast<sink *>(t.out)->last);
}
// The sizes are 512 bytes, 4 MiB and 64 MiB of values. At 128 values the fixed cost of the output
// weighs heavily, while the larger tables show the speed of the pass itself and of memory.
BENCHMARK(BM_Sum)->Arg(128)->Arg(1 << 20)->Arg(1 << 24);
BENCHMARK(BM_SumBaseline)->Arg(128)->Arg(1 << 20)->Arg(1 << 24);
BENCHMARK(BM_Max)->Arg(128)->Arg(1 << 20)->Arg(1 << 24);
BENCHMARK(BM_Min)->Arg(1 << 20)->Arg(1 << 24);
BENCHMARK(BM_MaxBaseline)->Arg(128)->Arg(1 << 20)->Arg(1 << 24);
BENCHMARK(BM_Inv)->Arg(128)->Arg(1 << 20)->Arg(1 << 24);

// [SECTION] weighted choice
static void BM_Bang(benchmark::State &state) {
    bench_table t(state.range(0), fill_random);
    // A fixed seed, set again on each call of the function, so that the draws do not depend on
    // which benchmarks ran before.
    vorn::random_seed(7);
    for (auto _ : state) commontable_bang(t.engine());
    benchmark::DoNotOptimize(reinterpret_cast<sink *>(t.out)->last);
}
static void BM_Quantile(benchmark::State &state) {
    bench_table t(state.range(0), fill_random);
    vn_int q = 0;
    // Adding an odd step and masking to 15 bits visits all 32768 arguments before one repeats, in
    // a scattered order: 9973, 19946, 29919, then 39892 & 32767 = 7124. The timing thus covers the
    // whole range instead of one favourable place in the table.
    for (auto _ : state) commontable_quantile(t.engine(), (q += 9973) & 32767);
    benchmark::DoNotOptimize(reinterpret_cast<sink *>(t.out)->last);
}
BENCHMARK(BM_Bang)->Arg(128)->Arg(1 << 20)->Arg(1 << 24);
BENCHMARK(BM_Quantile)->Arg(128)->Arg(1 << 20)->Arg(1 << 24);

// [SECTION] table files
static std::vector<int32_t> file_values(long n) {
    std::vector<int32_t> v(static_cast<size_t>(n));
    std::mt19937 g(42);
    for (auto &x : v) x = int32_t(g());  // signed, up to ten digits: the widest text
    return v;
}

static void BM_WriteFile(benchmark::State &state) {
    bench_table t(state.range(0), fill_random);
    auto v = file_values(state.range(0));
    // Overwrites the fill of the fixture, so that the file holds the same numbers
    // BM_FormatBaseline formats.
    std::copy(v.begin(), v.end(), t.store()->values);
    for (auto _ : state) tabledata_write(t.store(), "bench-write.txt", path_getdefault());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
static void BM_FormatBaseline(benchmark::State &state) {
    auto v = file_values(state.range(0));
    // Room for the worst case: -2147483648 takes 11 characters and the space after it one more,
    // hence 12 per value. The space is stored without a bounds check, so the buffer must not be
    // made smaller.
    std::string out(v.size() * 12 + 16, '\0');
    for (auto _ : state) {
        char *p = out.data();
        for (int32_t x : v) {
            p = std::to_chars(p, out.data() + out.size(), x).ptr;
            *p++ = ' ';
        }
        benchmark::DoNotOptimize(p);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
static void BM_ReadFile(benchmark::State &state) {
    bench_table t(state.range(0), fill_random);
    auto v = file_values(state.range(0));
    std::copy(v.begin(), v.end(), t.store()->values);
    tabledata_write(t.store(), "bench-read.txt", path_getdefault());
    long filesize = long(std::filesystem::file_size(g_folder + "/bench-read.txt"));
    vn_symbol *name = gensym("bench-read.txt");
    double worst = 0;
    for (auto _ : state) {
        long long before = g_heap_now;
        // Brings the peak down to the present level, so that setup and earlier passes do not count
        // towards this read.
        g_heap_peak = g_heap_now;
        tabledata_read(t.store(), name, t.box);
        // What the read held at its highest beyond the heap before it and one copy of the file.
        // With 1000 bytes before, a peak of 1900 and a file of 700, the extra is 200. The worst
        // pass is reported, and since worst starts at 0, a negative extra shows as 0.
        double extra = double(g_heap_peak - before - filesize);
        worst = std::max(worst, extra);
    }
    state.counters["peak_bytes_per_value_beyond_file"] = worst / double(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
static void BM_ParseBaseline(benchmark::State &state) {
    auto v = file_values(state.range(0));
    std::string text;
    for (int32_t x : v) text += std::to_string(x) + ' ';
    std::vector<int32_t> back(v.size());
    for (auto _ : state) {
        const char *p = text.data(), *end = text.data() + text.size();
        size_t i = 0;
        while (p < end && i < back.size()) {
            // The added 1 steps over the single space that follows each number in the text. After
            // the last number it lands exactly on the end, which stops the loop.
            p = std::from_chars(p, end, back[i++]).ptr + 1;
        }
        benchmark::DoNotOptimize(back.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Plain-number files as other programs write them, the file read and its numbers stored:
// one value a line, and `index,value` lines of which the second column is read.
static void import_file(benchmark::State &state, bool csv) {
    bench_table t(state.range(0), fill_random);
    auto v = file_values(state.range(0));
    std::copy(v.begin(), v.end(), t.store()->values);
    const char *file = csv ? "bench-import.csv" : "bench-import.txt";
    tabledata_export(t.store(), file, path_getdefault(), csv, t.box);
    vn_symbol *name = gensym(file);
    // The last number picks the column: 2 for the csv file, whose first column is the index, and 0
    // for the file with one value a line.
    for (auto _ : state) tabledata_import(t.store(), name, csv ? 2 : 0, t.box);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
static void BM_Import(benchmark::State &state) { import_file(state, false); }
static void BM_ImportCsv(benchmark::State &state) { import_file(state, true); }
BENCHMARK(BM_WriteFile)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatBaseline)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFile)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseBaseline)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Import)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportCsv)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// A sound file of 16-bit mono samples imported, beside its baseline: the same bytes read and
// a table of as many values filled, which is what an import at least does.
static const char *write_bench_wav(bench_table &t, long n) {
    std::mt19937 g(7);
    // Remainders of 0 to 65535 move down to -32768 to 32767, the range of a signed 16-bit sample,
    // so the values fit the 16 bits asked for in the export. A draw of 70000 gives 4464 and then
    // -28304.
    for (long i = 0; i < n; ++i) t.store()->values[i] = int32_t(g() % 65536) - 32768;
    tabledata_exportsound(t.store(), "bench-import.wav", path_getdefault(), 44100, 16, t.box);
    return "bench-import.wav";
}
static void BM_ImportWav(benchmark::State &state) {
    bench_table t(state.range(0), fill_random);
    vn_symbol *name = gensym(write_bench_wav(t, state.range(0)));
    for (auto _ : state) tabledata_import(t.store(), name, 0, t.box);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
static void BM_ReadAndFillBaseline(benchmark::State &state) {
    bench_table t(state.range(0), fill_random);
    const char *file = write_bench_wav(t, state.range(0));
    std::vector<int32_t> v(size_t(state.range(0)));
    int32_t k = 0;
    for (auto _ : state) {
        // Each pass receives a fresh buffer from the read and has to release it with
        // sysmem_freeptr, or the loop would gather one copy of the file per pass.
        char *bytes = nullptr;
        long length = 0;
        sysfile_readbytes(file, path_getdefault(), &bytes, &length);
        benchmark::DoNotOptimize(bytes);
        sysmem_freeptr(bytes);
        // A new value on each pass, together with the memory clobber below, keeps the compiler
        // from treating the fill as already done.
        std::fill(v.begin(), v.end(), ++k);
        benchmark::DoNotOptimize(v.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ImportWav)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndFillBaseline)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// [SECTION] patcher files
// A patcher of n boxes: receive boxes, each with a cord to a print box, every box named.
static std::string patcher_text(long n) {
    std::string t = "{\"patcher\": {\"rect\": [0, 0, 640, 480], \"boxes\": [\n";
    for (long i = 0; i < n; i++) {
        bool rx = i % 2 == 0;
        t += std::string(i ? ",\n" : "") + "{\"box\": {\"id\": \"obj-" + std::to_string(i + 1) +
             "\", \"varname\": \"b" + std::to_string(i) + "\", \"text\": \"" +
             (rx ? "receive r" + std::to_string(i) : std::string("print")) +
             "\", \"patching_rect\": [10.0, " + std::to_string(10 * i) + ".0, 100.0, 22.0]}}";
    }
    t += "], \"lines\": [\n";
    // Joins each receive box to the print box after it. For n = 4 the cords are obj-1 to obj-2 and
    // obj-3 to obj-4. With an odd n, the last receive box has no partner and the condition i + 1 <
    // n leaves it without a cord.
    for (long i = 0; i + 1 < n; i += 2)
        t += std::string(i ? ",\n" : "") + "{\"source\": [\"obj-" + std::to_string(i + 1) +
             "\", 0], \"destination\": [\"obj-" + std::to_string(i + 2) + "\", 0]}";
    return t + "]}}\n";
}

static void BM_OpenPatcher(benchmark::State &state) {
    // Needed here because no bench_table is made to do it, and the path on the next line is built
    // from g_folder.
    setup_host();
    std::string file = g_folder + "/bench-open.vpat";
    std::string text = patcher_text(state.range(0));
    vorn::write_file_atomic(file, text);
    for (auto _ : state) {
        vorn::Patcher *p = vorn::patcher_open(file, "bench-open.vpat");
        // Comparing the box count catches a patcher that opened with some boxes missing, which
        // would otherwise look like a fast result. The patcher is freed in either case, and that
        // freeing is part of the measured time.
        if (!p || (long)p->boxes.size() != state.range(0)) state.SkipWithError("did not open whole");
        if (p) vorn::patcher_free(p);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenPatcher)->Arg(25000)->Arg(200000)->Unit(benchmark::kMillisecond);

// One table box of n values (those of the file benchmarks) saved with its patcher. The peak
// counts what the save holds beyond the table, per byte of the file it writes.
struct embedded_patcher {
    vorn::Patcher *p = nullptr;
    embedded_patcher(long n) {
        setup_host();
        p = vorn::patcher_new();
        vn_atom args[3];
        atom_setsym(&args[0], gensym("table"));
        atom_setsym(&args[1], gensym("@size"));
        atom_setlong(&args[2], n);
        std::string err;
        vorn::Box *b = vorn::box_new_text(p, "big", {args, args + 3}, &err);
        vn_atom on;
        atom_setlong(&on, 1);
        object_attr_setvalueof(b->inner, gensym("embed"), 1, &on);
        auto v = file_values(n);
        // Copies n values straight into the store, which must therefore have taken the size asked
        // for above. These are the values of file_values(n), so the costs per value compare with
        // those of the table files.
        std::copy(v.begin(), v.end(), reinterpret_cast<table *>(b->inner)->t.store->values);
    }
    ~embedded_patcher() { vorn::patcher_free(p); }
};

static void BM_SavePatcher(benchmark::State &state) {
    embedded_patcher ep(state.range(0));
    std::string file = g_folder + "/bench-save.vpat";
    double worst = 0;
    for (auto _ : state) {
        long long before = g_heap_now;
        g_heap_peak = g_heap_now;
        if (!vorn::patcher_save(ep.p, file, "bench-save.vpat")) state.SkipWithError("save failed");
        worst = std::max(worst, double(g_heap_peak - before));
    }
    // Read after the loop, because the file does not exist until the first save. A peak of 6 MB
    // for a file of 12 MB would be reported as 0.5.
    double filesize = double(std::filesystem::file_size(file));
    state.counters["peak_beyond_table_per_file_byte"] = worst / filesize;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SavePatcher)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

static void BM_ReopenPatcher(benchmark::State &state) {
    std::string file = g_folder + "/bench-reopen.vpat";
    {
        embedded_patcher ep(state.range(0));
        vorn::patcher_save(ep.p, file, "bench-reopen.vpat");
    }
    double filesize = double(std::filesystem::file_size(file));
    // Taken off the peak below, because an open table needs this memory anyway: 4194304 bytes for
    // 2^20 values. What remains is the overhead of the opening itself.
    double table = 4.0 * double(state.range(0));  // the values the table holds once open
    double worst = 0;
    for (auto _ : state) {
        long long before = g_heap_now;
        g_heap_peak = g_heap_now;
        vorn::Patcher *p = vorn::patcher_open(file, "bench-reopen.vpat");
        worst = std::max(worst, double(g_heap_peak - before) - table);
        if (!p || p->boxes.size() != 1) state.SkipWithError("did not open");
        // Only the opening is timed. The heap counters go on counting during the pause, so the
        // freeing still brings the heap down before the next pass takes its starting level.
        state.PauseTiming();
        if (p) vorn::patcher_free(p);
        state.ResumeTiming();
    }
    state.counters["peak_beyond_table_per_file_byte"] = worst / filesize;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReopenPatcher)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// [SECTION] store edits
static void BM_Replace(benchmark::State &state) {
    bench_table t(state.range(0), fill_random);
    // Counted with both ends, mid to mid + 1000 spans 1001 places, as many as there are values
    // here.
    std::vector<int32_t> paste(1001, 5);
    for (auto _ : state) {
        long mid = t.store()->size / 2;
        tabledata_replace(t.store(), mid, mid + 1000, 1001, paste.data());
    }
}
static void BM_Resize(benchmark::State &state) {
    bench_table t(state.range(0), fill_random);
    // The table grows by one value per pass and is never set back, so the passes measure a run of
    // small growths. The size is widened to 64 bits before the addition, which therefore cannot
    // overflow.
    for (auto _ : state) tabledata_resize(t.store(), int64_t(t.store()->size) + 1);
    state.counters["table_bytes_per_value"] =
        double(sysmem_ptrsize(t.store()->values)) / double(t.store()->size);
}
BENCHMARK(BM_Replace)->Arg(1 << 20);
BENCHMARK(BM_Resize)->Arg(1 << 24);

// [SECTION] editor clipboard
// A million values copied from the editor to the clipboard, and pasted back over all of them,
// each beside the plain formatting and parsing of the same values above.
namespace {
struct bench_editor {
    bench_table t;
    tablewindow *w;
    // The member t is built before this body runs, so the host is set up and the box exists. The
    // values go in before the double click opens the editor. Without a window or its view there is
    // nothing to measure and the calls after would use a null pointer, hence the abort.
    explicit bench_editor(long n) : t(n, fill_random) {
        auto v = file_values(n);
        std::copy(v.begin(), v.end(), t.store()->values);
        table_dblclick(reinterpret_cast<table *>(t.box));
        w = reinterpret_cast<tablewindow *>(reinterpret_cast<table *>(t.box)->editor);
        if (!w || !w->view) std::abort();
        tablewindow_selectall(w, gensym("selectall"));
    }
};
}  // namespace
static void BM_Copy(benchmark::State &state) {
    bench_editor e(state.range(0));
    for (auto _ : state) tablewindow_copy(e.w, gensym("copy"));
    // Each value takes at least one character of text, so fewer characters than values means that
    // the copy did not deliver them all.
    if (vorn::clipboard_text().size() < size_t(state.range(0))) state.SkipWithError("no text");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
static void BM_Paste(benchmark::State &state) {
    bench_editor e(state.range(0));
    tablewindow_copy(e.w, gensym("copy"));
    for (auto _ : state) {
        // The selection is made again before each paste, so that every pass replaces the whole
        // table whatever selection the last paste left behind. The check after the loop would
        // notice pastes that had added values instead.
        tablewindow_selectall(e.w, gensym("selectall"));
        tablewindow_paste(e.w, gensym("paste"));
    }
    if (e.t.store()->size != state.range(0)) state.SkipWithError("the paste changed the size");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Copy)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paste)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// The scan variant in use heads the output (GRAFEL_SCANS=baseline runs the oldest unit).
int main(int argc, char **argv) {
    benchmark::AddCustomContext("scans", scans().name);
    benchmark::Initialize(&argc, argv);
    // Initialize takes the options it knows out of argv; whatever is left is unknown, and the
    // program ends with 1 before running anything, so a mistyped option does not pass unnoticed.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
