// Arbitrary bytes pasted from the clipboard over arbitrary selections of tables of arbitrary
// sizes, through the editor window of a table box. Each paste of some text must leave the size
// it asks for (the old size less the selected run plus the numbers the text holds, at least two),
// the values around the run untouched, the pasted run selected, and copying that run must give
// text that reads back as the same numbers.
#include "fuzz/fuzz_common.h"

#include "table/table.h"
#include "table/tablewindow.h"
#include "view/grafel.h"
#include "vorn/patcher/clipboard.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The numbers of the text as paste reads them, worked out independently of the editor.
std::vector<int32_t> numbers(std::string text) {
    text = text.substr(0, text.find('\0'));  // the text ends at its terminating zero
    std::vector<int32_t> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        size_t w = i;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        for (size_t p = w; p < i; p += 79) {
            std::string piece = text.substr(p, std::min<size_t>(79, i - p));
            size_t d = piece[0] == '+' || piece[0] == '-' ? 1 : 0;
            if (d >= piece.size() || !std::isdigit(static_cast<unsigned char>(piece[d]))) continue;
            long long v = std::strtoll(piece.c_str(), nullptr, 10);
            out.push_back(int32_t(std::clamp<long long>(v, INT32_MIN, INT32_MAX)));
        }
    }
    return out;
}

struct editor {
    table *box = nullptr;
    tablewindow *w = nullptr;
    grafel *view() const { return reinterpret_cast<grafel *>(w->view); }
};

editor &the_editor() {
    static editor e = [] {
        editor x;
        x.box = reinterpret_cast<table *>(
            object_new_typed(common_symbols_gettable()->s_box, gensym("table"), 0, nullptr));
        if (!x.box) abort();
        table_dblclick(x.box);
        x.w = reinterpret_cast<tablewindow *>(x.box->editor);
        if (!x.w || !x.w->view) abort();
        return x;
    }();
    return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_setup();
    editor &e = the_editor();
    fuzz_reader r{data, size};
    int64_t n = 2 + int64_t(r.bytes(2) % 4000);
    // Selections inside the table, reaching past its end, or left beyond it after a shrink.
    int32_t s = int32_t(r.bytes(2) % uint64_t(n + 8));
    int32_t len = 1 + int32_t(r.bytes(2) % uint64_t(n + 8));
    std::string text(reinterpret_cast<const char *>(r.p), r.n);

    tabledata *store = e.view()->t.store;
    if (tabledata_resize(store, n) != VN_ERR_NONE) return 0;
    for (int64_t i = 0; i < n; ++i) store->values[i] = int32_t(i * 7 - 1000);
    std::vector<int32_t> before(store->values, store->values + n);
    e.view()->selstart = s;
    e.view()->selend = s + len;
    vorn::clipboard_set_text(text);

    tablewindow_paste(e.w, gensym("paste"));

    store = e.view()->t.store;
    if (text.empty()) {
        // An empty clipboard has nothing to paste: the table and the selection stay.
        if (store->size != n || !std::equal(before.begin(), before.end(), store->values) ||
            e.view()->selstart != s || e.view()->selend != s + len)
            abort();
        return 0;
    }
    std::vector<int32_t> pasted = numbers(text);
    int64_t c = int64_t(pasted.size());
    int64_t start = std::min<int64_t>(s, n - 1), end = std::min<int64_t>(s + len, n);
    int64_t want = std::max<int64_t>(n - (end - start) + c, 2);
    if (store->size != want) abort();
    std::vector<int32_t> expect(before.begin(), before.begin() + start);
    expect.insert(expect.end(), pasted.begin(), pasted.end());
    expect.insert(expect.end(), before.begin() + end, before.end());
    expect.resize(size_t(want), 0);
    if (!std::equal(expect.begin(), expect.end(), store->values)) abort();
    if (e.view()->selstart != std::min<int64_t>(s, want - 1) ||
        e.view()->selend != std::min<int64_t>(s + c, want))
        abort();

    // Copying the pasted run reads back as the values it holds now.
    if (tablewindow_hasselection(e.w, gensym("copy"))) {
        tablewindow_copy(e.w, gensym("copy"));
        std::vector<int32_t> run(store->values + e.view()->selstart,
                                 store->values + std::min<int64_t>(e.view()->selend, want));
        if (numbers(vorn::clipboard_text()) != run) abort();
    }
    return 0;
}
