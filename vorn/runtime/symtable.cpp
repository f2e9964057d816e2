// symtable.cpp: interned symbols, the common-symbols table, random numbers, text helpers.
#include "vorn/runtime/internal.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <random>
#include <string_view>

namespace vorn {
namespace {

struct SymbolTable {
    std::deque<vn_symbol> pool;    // stable addresses
    std::deque<std::string> texts; // stable texts
    std::unordered_set<const void *> all;
    uint64_t unique_counter = 0;

    vn_symbol *intern(std::string_view t) {
        uint64_t h = std::hash<std::string_view>{}(t);
        if (vn_symbol *s = find(t, h)) return s;
        texts.emplace_back(t);
        pool.push_back(vn_symbol{texts.back().c_str(), nullptr});
        vn_symbol *s = &pool.back();
        if ((pool.size() + 1) * 2 > slots.size()) regrow();
        Slot e = slot_of(t, h);
        e.s = s;
        place(e, h);
        all.insert(s);
        return s;
    }
    vn_symbol *find(std::string_view t, uint64_t h) const {
        if (slots.empty()) return nullptr;
        const Slot key = slot_of(t, h);
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            const Slot &e = slots[i];
            if (!e.s) return nullptr;
            if (e.check != key.check || e.size != key.size || e.head[0] != key.head[0] || e.head[1] != key.head[1])
                continue;
            // A word of up to sixteen bytes is all in its slot; a longer one is read to the end.
            if (t.size() <= 16 || std::memcmp(e.s->s_name + 16, t.data() + 16, t.size() - 16) == 0) return e.s;
        }
    }
    bool has(std::string_view t) const { return find(t, std::hash<std::string_view>{}(t)) != nullptr; }
  private:
    // The index by text, kept open (one array of hashes and symbols, probed in order): every
    // word of a patcher is looked up here as it is read, and patchers hold many words, most of
    // them short: a slot holds the first sixteen bytes of its text, so that a lookup of a short
    // word reads only its slot, not the symbol and its text elsewhere in memory.
    struct Slot {
        uint32_t check;     // the hash's high half (the low bits place the slot)
        uint32_t size;      // the text's length, cut to 32 bits (the rest is compared in full)
        uint64_t head[2];   // the first sixteen bytes of the text, zeros after a shorter one
        vn_symbol *s;       // null: empty
    };
    static Slot slot_of(std::string_view t, uint64_t h) {
        Slot e{uint32_t(h >> 32), uint32_t(t.size()), {0, 0}, nullptr};
        std::memcpy(e.head, t.data(), std::min<size_t>(t.size(), 16));
        return e;
    }
    std::vector<Slot> slots;
    size_t mask = 0;

    void place(const Slot &e, uint64_t h) {
        size_t i = h & mask;
        while (slots[i].s) i = (i + 1) & mask;
        slots[i] = e;
    }
    // The slot's place again, from its symbol's text (the slot keeps only half the hash).
    static uint64_t rehash(const Slot &e) { return std::hash<std::string_view>{}({e.s->s_name, e.size}); }
    void regrow() {
        std::vector<Slot> old(slots.empty() ? 1024 : slots.size() * 2, Slot{0, 0, {0, 0}, nullptr});
        old.swap(slots);
        mask = slots.size() - 1;
        for (const Slot &e : old)
            if (e.s) place(e, rehash(e));
    }
};

SymbolTable &table() {
    static SymbolTable *t = new SymbolTable;  // lives for the host's life, past static teardown
    return *t;
}

vn_common_symbols make_common() {
    vn_common_symbols c;
    c.s_nothing = gensym("");
    c.s_bang = gensym("bang");
    c.s_int = gensym("int");
    c.s_float = gensym("float");
    c.s_list = gensym("list");
    c.s_symbol = gensym("symbol");
    c.s_box = gensym("box");
    c.s_nobox = gensym("nobox");
    c.s_modified = gensym("modified_data");
    c.s_values_restored = gensym("values_restored");
    c.s_free = gensym("free");
    c.s_attr_modified = gensym("attr_modified");
    c.s_table = gensym("table");
    c.s_set = gensym("set");
    c.s_obex_box = gensym("#B");
    c.s_obex_patcher = gensym("#P");
    c.s_dictionary = gensym("#D");
    c.s_preset = gensym("#preset");
    c.s_rect = gensym("rect");
    c.s_title = gensym("title");
    c.s_patcher = gensym("patcher");
    c.s_openwindow = gensym("openwindow");
    c.s_commandtarget = gensym("commandtarget");
    c.s_getname = gensym("getname");
    c.s_clipboard = gensym("clipboard");
    c.s_gettext = gensym("gettext");
    c.s_hastext = gensym("hastext");
    c.s_setdata = gensym("setdata");
    c.s_notify = gensym("notify");
    c.s_methods = gensym("methods");
    c.s_long = gensym("long");
    c.s_char = gensym("char");
    c.s_float64 = gensym("float64");
    c.s_sym = gensym("symbol");
    c.s_atom = gensym("atom");
    c.s_int32 = gensym("int32");
    c.s_objtype = gensym("object");
    return c;
}

// rerand: a 32-bit generator reseeded by random_seed; the default seed is 1.
std::mt19937 &rng() {
    static std::mt19937 g(1);
    return g;
}

}  // namespace

vn_common_symbols *g_syms = nullptr;
vn_symbol *g_sym_int = nullptr;

vn_common_symbols &syms_make() {
    static vn_common_symbols c = make_common();
    g_syms = &c;
    g_sym_int = c.s_int;
    return c;
}

bool is_symbol(const void *p) { return p && table().all.count(p) != 0; }

void random_seed(uint32_t seed) { rng().seed(seed); }

}  // namespace vorn

using namespace vorn;

extern "C" {

VN_EXPORT vn_symbol *gensym(const char *text) { return table().intern(text ? text : ""); }

VN_EXPORT vn_symbol *symbol_unique(void) {
    SymbolTable &t = table();
    for (;;) {
        std::string name = "u" + std::to_string(++t.unique_counter) + "_vn";
        if (!t.has(name)) return t.intern(name);
    }
}

VN_EXPORT vn_symbol *gensym_tr(const char *text) { return gensym(text); }

VN_EXPORT vn_common_symbols *common_symbols_gettable(void) { return &syms(); }

VN_EXPORT long rerand(void) { return (long)(rng()() >> 17); }  // 15 bits: 0..32767

VN_EXPORT long charset_isspace(uint32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // extern "C"
