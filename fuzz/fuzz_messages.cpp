// Arbitrary messages to table boxes: selectors from the box's own vocabulary (and a few it
// does not know), atoms of every type with extreme numbers, attribute writes, time passing.
// File names are drawn from a small alphabet without separators, so every file a message
// names lies in the scratch folder.
#include "fuzz/fuzz_common.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// A selector is picked by op % 39, the length of this list, for op below 200: op 45 gives index 6,
// "table". Adding or reordering entries changes what a saved input does.
const char *const kSelectors[] = {
    "int", "float", "inv", "quantile", "fquantile", "bang", "table", "sum", "set", "clear",
    "const", "dblclick", "open", "wclose", "length", "next", "goto", "prev", "max", "list",
    "min", "dump", "setbits", "getbits", "read", "write", "load", "normal", "send", "preset",
    "refer", "cancel", "flags", "tabrange", "in1", "anything", "getvalueof", "import", "export"};
const char *const kAttrs[] = {"size", "range", "name", "signed", "notename", "setresizes",
                              "embed", "table_data", "filename", "showeditor"};
const char *const kWords[] = {"", "a", "b", "length", "tbl", "@size", "@name", "@range",
                              "@embed", "table", "f.txt", "#T"};

// Words from kWords for 200 of the 256 values of the first byte, otherwise a made-up name of 1 to
// 8 characters.
vn_symbol *fuzz_symbol(fuzz_reader &r) {
    uint8_t k = r.byte();
    if (k < 200) return gensym(kWords[k % (sizeof kWords / sizeof *kWords)]);
    char text[9];
    int len = 1 + r.byte() % 8;
    // The 23 must equal the length of the alphabet, so that the terminator is never picked.
    for (int i = 0; i < len; i++) text[i] = "abcdefghij0123456789._-"[r.byte() % 23];
    text[len] = 0;
    return gensym(text);
}

vn_int fuzz_int(fuzz_reader &r) {
    // Past the end of the input the byte reads as 0, so the result is the minimum. Remainders 5 to
    // 7 give small values, -128 to 127.
    switch (r.byte() % 8) {
    case 0: return std::numeric_limits<vn_int>::min();
    case 1: return std::numeric_limits<vn_int>::max();
    case 2: return std::numeric_limits<int32_t>::min();
    case 3: return std::numeric_limits<int32_t>::max();
    case 4: return vn_int(int64_t(r.bytes(8)));
    default: return vn_int(int8_t(r.byte()));
    }
}

double fuzz_float(fuzz_reader &r) {
    switch (r.byte() % 6) {
    case 0: return std::numeric_limits<double>::quiet_NaN();
    case 1: return std::numeric_limits<double>::infinity();
    case 2: return -std::numeric_limits<double>::infinity();
    case 3: return 1e300;
    case 4: {
        uint64_t bits = r.bytes(8);
        double d;
        memcpy(&d, &bits, sizeof d);
        return d;
    }
    // Quarter steps from -32 to 31.75.
    default: return double(int8_t(r.byte())) / 4.0;
    }
}

void fuzz_atoms(fuzz_reader &r, std::vector<vn_atom> &atoms) {
    atoms.clear();
    int n = r.byte() % 9;
    for (int i = 0; i < n; i++) {
        vn_atom a;
        switch (r.byte() % 3) {
        case 0: atom_setlong(&a, fuzz_int(r)); break;
        case 1: atom_setfloat(&a, fuzz_float(r)); break;
        default: atom_setsym(&a, fuzz_symbol(r)); break;
        }
        atoms.push_back(a);
    }
}

// Keeps table sizes within what a test machine holds: a real host runs out of memory
// somewhere too, and that path is tested elsewhere.
void cap_sizes(std::vector<vn_atom> &atoms) {
    for (auto &a : atoms) {
        // The remainder keeps the sign: 65537 becomes 1 and -65537 becomes -1. Two comparisons
        // stand in for an absolute value, which would overflow on the minimum.
        if (a.a_type == VN_ATOM_INT && (a.a_w.w_long > 65536 || a.a_w.w_long < -65536))
            a.a_w.w_long %= 65536;
        // The negated comparison also catches NaN, which fails every ordered comparison.
        if (a.a_type == VN_ATOM_FLOAT && !(std::fabs(a.a_w.w_float) <= 65536.0)) a.a_w.w_float = 3.0;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_setup();
    fuzz_reader r{data, size};
    vn_common_symbols *cs = common_symbols_gettable();
    vn_object *boxes[2];
    vn_atom args[3];
    atom_setlong(&args[0], 16);
    atom_setsym(&args[1], gensym("tbl"));
    boxes[0] = object_new_typed(cs->s_box, gensym("table"), 2, args);
    // args[0] held the size for the first box; here it holds the name, so both boxes are created
    // with "tbl".
    atom_setsym(&args[0], gensym("tbl"));
    boxes[1] = object_new_typed(cs->s_box, gensym("table"), 1, args);
    std::vector<vn_atom> atoms;
    for (int steps = 0; !r.empty() && steps < 64; steps++) {
        // This byte is consumed before the null check, so skipping a missing box still shortens
        // the input.
        vn_object *box = boxes[r.byte() & 1];
        if (!box) continue;
        uint8_t op = r.byte();
        fuzz_atoms(r, atoms);
        if (op < 200) {
            const char *sel = kSelectors[op % (sizeof kSelectors / sizeof *kSelectors)];
            // Other selectors get their numbers uncapped, extremes included.
            if (!strcmp(sel, "set") || !strcmp(sel, "table")) cap_sizes(atoms);
            vorn::object_send(box, 0, gensym(sel), long(atoms.size()), atoms.data());
        } else if (op < 230) {
            // The first atom goes out whatever its type, so "int" may carry a float or a symbol.
            // An empty vector has no atom to point at.
            if (!atoms.empty()) vorn::object_send(box, 1, cs->s_int, 1, atoms.data());
        } else {
            cap_sizes(atoms);
            const char *attr = kAttrs[op % (sizeof kAttrs / sizeof *kAttrs)];
            object_attr_setvalueof(box, gensym(attr), long(atoms.size()), atoms.data());
        }
        vorn::run_deferred();
        // The same op also chose the action: 48 sends "clear" (48 % 39 = 9) and then lets time
        // pass.
        if (op % 16 == 0) vorn::advance(600);
    }
    for (vn_object *b : boxes)
        if (b) object_free(b);
    // The host outlives this call, so work still queued and dialogs are flushed here rather than
    // carried into the next input.
    vorn::run_deferred();
    vorn::dialog_clear();
    return 0;
}
