// registration_test.cpp: what the module entry leaves registered for `grafel`: the class
// flags, its messages in order with their argument forms, its attributes in order with their
// properties, the undocumented zoom methods and the legacy defaults.
#include "tests/view/support.h"

#include <algorithm>

namespace {

using namespace viewtest;

// The property's atoms joined into one string. A lookup that fails gives "<absent>", so a table
// row can demand that a property was never set, which differs from one set to an empty or zero
// value.
std::string property(const char *attr, const char *prop) {
    std::vector<vn_atom> out;
    if (!vorn::class_attr_property(g_grafel_class, gensym(attr), gensym(prop), out)) return "<absent>";
    return text(out);
}

// The same reading for a message's property, with the same "<absent>" when the lookup fails.
std::string method_property(const char *msg, const char *prop) {
    std::vector<vn_atom> out;
    if (!vorn::class_method_property(g_grafel_class, gensym(msg), gensym(prop), out)) return "<absent>";
    return text(out);
}

// Labels and categories are expected through the same translation call, so the rows that use it
// don't tie the test to the English wording. Names such as "rgba" or "onoff" are compared as they
// stand.
std::string tr(const char *t) { return gensym_tr(t)->s_name; }

}  // namespace

TEST(ViewRegistration, ClassAndNamespaces) {
    vn_common_symbols *cs = module_symbols();
    // Stops the test here on null, because the lines below hand this pointer on to the class
    // lookups.
    ASSERT_NE(g_grafel_class, nullptr);
    // The lookup must give back the very same class pointer, not merely some class of that name.
    EXPECT_EQ(class_findbyname(cs->s_box, gensym("grafel")), g_grafel_class);
    // Tests the one bit, so the class may carry other flags as well.
    EXPECT_TRUE(class_getflags(g_grafel_class) & VN_CLASS_FLAG_NEWDICTIONARY);
    // Registered first, before the editor window, the table box and the store.
    std::vector<vn_class *> box = vorn::classes_in(cs->s_box);
    // Position of a class in the order the namespace lists them. One that is not in the list gets
    // box.size(), an index past every real one, so a missing `grafel` cannot pass the comparison
    // below.
    auto at = [&](const char *name) {
        return std::find(box.begin(), box.end(), class_findbyname(cs->s_box, gensym(name))) - box.begin();
    };
    // Only the relative order counts: other classes may stand before, between or after the two.
    EXPECT_LT(at("grafel"), at("table"));
    // Compared as text, points included: "160" would not match "160.".
    EXPECT_EQ(property("patching_rect", "default"), "0. 0. 160. 145.");
    EXPECT_EQ(property("style", "introduced"), "7.0.0");
}

// Two checks: the complete list of names in order, then the argument forms of a chosen part of
// them. A message left out of the second table has its name and place checked but not its forms.
TEST(ViewRegistration, MessagesInOrderWithTheirForms) {
    // Compared as a whole, so a message added, dropped, repeated or moved fails the test. One
    // registered after the others belongs at the end of this list.
    const std::vector<std::string> expected = {
        "paint", "mousedown", "mouseup", "mousemove", "mouseenter", "mouseleave", "mousedrag",
        "key", "keyfilter", "oksize", "bang", "quantile", "fquantile", "int", "in1", "float",
        "list", "clear", "inv", "const", "length", "next", "goto", "prev", "min", "max", "dump",
        "setbits", "getbits", "sum", "set", "penciltool", "selecttool", "linetool", "handtool",
        "zoom_in", "zoom_out", "zoom_x_in", "zoom_x_out", "zoom_y_in", "zoom_y_out", "offset",
        "refer", "setdata", "jsave", "read", "write", "load", "normal", "send", "preset",
        "assist", "notify", "canzoomout", "clearclkset", "geteditbox", "geteditbang",
        "inletinfo", "getvalueof", "setvalueof", "fileusage", "undo", "redo",
        // the operations on the selection and the zoom back, after everything that was there
        "reverse", "rotate", "shift", "scale", "quantize", "fill", "invert", "normalize",
        "randomize", "ramp", "smooth", "setvalues", "zoomselection", "zoomfit", "zoomback",
        "canzoomback", "import", "export",
        // the wheel's scroll, after those
        "scroll",
        // a file dropped on the view, after that
        "acceptsdrag",
        // then sorting, shuffling and fitting the range to the values
        "sort", "shuffle", "fitrange"};
    std::vector<std::string> got;
    for (vn_symbol *s : vorn::class_method_names(g_grafel_class)) got.push_back(s->s_name);
    EXPECT_EQ(got, expected);

    // Short names keep the table below readable; VN_ARG_SYM and VN_ARG_DEFSYM, which few rows
    // need, are written out there.
    const int L = VN_ARG_LONG, F = VN_ARG_FLOAT, G = VN_ARG_GIMME, C = VN_ARG_CANT;
    const struct {
        const char *msg;
        // One entry per declared argument, in order: `setbits` has four longs. An empty list, as
        // for `bang`, means no entries at all and is not equal to {C}, which holds one.
        std::vector<int> forms;
    } cases[] = {
        {"paint", {C}},      {"mousedown", {C}},  {"key", {C}},           {"oksize", {C}},
        {"bang", {}},        {"quantile", {L}},   {"fquantile", {F}},     {"int", {L}},
        {"in1", {L}},        {"float", {F}},      {"list", {G}},          {"setbits", {L, L, L, L}},
        {"getbits", {L, L, L}}, {"set", {G}},     {"penciltool", {G}},    {"zoom_in", {G}},
        {"offset", {G}},     {"refer", {VN_ARG_SYM}}, {"setdata", {C}},   {"jsave", {C}},
        {"read", {VN_ARG_DEFSYM}}, {"write", {VN_ARG_DEFSYM}}, {"send", {G}}, {"preset", {}},
        {"notify", {C}},     {"canzoomout", {C}}, {"getvalueof", {C}},    {"fileusage", {C}},
        {"undo", {}},        {"redo", {}},        {"reverse", {G}},       {"smooth", {G}},
        {"setvalues", {G}},  {"zoomselection", {}}, {"zoomback", {}},    {"canzoomback", {C}},
        {"import", {G}},     {"export", {G}},
        {"scroll", {G}},
        {"sort", {G}},       {"shuffle", {G}},    {"fitrange", {}},
    };
    // The expectation doesn't end the loop, so a single run reports each message whose forms
    // differ, by name.
    for (const auto &k : cases)
        EXPECT_EQ(vorn::class_method_forms(g_grafel_class, gensym(k.msg)), k.forms) << k.msg;
}

TEST(ViewRegistration, TheZoomMethodsAreUndocumented) {
    // Just these seven are checked; `zoomselection`, `zoomfit` and `zoomback` are not among them.
    for (const char *m : {"zoom_in", "zoom_out", "zoom_x_in", "zoom_x_out", "zoom_y_in",
                          "zoom_y_out", "offset"})
        EXPECT_EQ(method_property(m, "undocumented"), "1") << m;
    // The counter-example: without it, a lookup that answered "1" for any message would pass the
    // loop above.
    EXPECT_EQ(method_property("refer", "undocumented"), "<absent>");
}

// Checks the order of the class's own attributes first, then single properties as text, and last
// the atom types and flags that the text cannot show.
TEST(ViewRegistration, AttributesInOrderWithTheirProperties) {
    const std::vector<std::string> own = {
        "bgcolor", "textcolor", "pointcolor", "selectioncolor", "linecolor", "tool", "autohint",
        "name", "embed", "size", "range", "signed", "setresizes", "notename", "table_data",
        "filename", "shadowalpha", "shadowblend", "shadowproportion", "bgcolor2", "bordercolor",
        "legend", "readonly", "envelope", "drawstyle", "axes", "grid", "snap", "overlay"};
    std::vector<std::string> got;
    for (vn_symbol *s : vorn::class_attr_names(g_grafel_class)) got.push_back(s->s_name);
    // The host's own box attributes come first.
    ASSERT_GE(got.size(), own.size());
    // Compares only the tail, since the number of host attributes in front is left open. With 29
    // own names and, say, 40 in all, the comparison starts at index 11. The size check above keeps
    // that start from falling before the beginning.
    EXPECT_EQ(std::vector<std::string>(got.end() - own.size(), got.end()), own);

    const struct {
        const char *attr, *prop;
        // A std::string and not a const char *, because tr() returns its text by value and the row
        // has to keep it.
        std::string value;
    } cases[] = {
        {"bgcolor", "label", tr("Background Color")}, {"bgcolor", "category", tr("Color")},
        {"bgcolor", "style", "rgba"},                 {"bgcolor", "styleattr", "1"},
        {"bgcolor", "legacydefault", "0.93 0.93 0.93 1."},
        {"bgcolor", "save", "1"},                     {"bgcolor", "paint", "1"},
        {"bgcolor", "preview", "rect_fill"},          {"bgcolor", "basic", "<absent>"},
        {"textcolor", "stylemap", "textcolor_inverse"}, {"textcolor", "preview", "text_number"},
        {"textcolor", "legacydefault", "0. 0. 0. 1."},
        {"pointcolor", "label", tr("Color")},         {"pointcolor", "stylemap", "color"},
        {"pointcolor", "basic", "1"},
        {"selectioncolor", "legacydefault", "<absent>"}, {"selectioncolor", "introduced", "7.0.0"},
        {"selectioncolor", "basic", "1"},             {"selectioncolor", "preview", "rect_fill"},
        {"linecolor", "label", tr("Tracking Color")}, {"linecolor", "stylemap", "elementcolor"},
        {"linecolor", "legacydefault", "0. 0. 0. 0.3"}, {"linecolor", "preview", "cross"},
        {"tool", "label", tr("Tool")},                {"tool", "category", tr("Behavior")},
        {"tool", "style", "enumindex"},               {"tool", "enumvals", "Pencil Select Line"},
        {"tool", "default", "0"},                     {"tool", "paint", "1"},
        {"autohint", "label", tr("Display Mouse Position")}, {"autohint", "category", tr("Hint")},
        {"autohint", "default", "1"},                 {"autohint", "paint", "<absent>"},
        {"name", "label", tr("Table Name")},          {"name", "category", tr("Table")},
        {"embed", "default", "1"},                    {"embed", "basic", "1"},
        {"embed", "paint", "<absent>"},               {"embed", "category", tr("Table")},
        {"size", "label", tr("Table Size")},          {"size", "basic", "1"},
        {"range", "label", tr("Table Range")},        {"range", "category", tr("Table")},
        {"signed", "default", "0"},                   {"signed", "style", "onoff"},
        {"setresizes", "label", tr("set Message Resizes Table")}, {"setresizes", "paint", "<absent>"},
        {"setresizes", "category", tr("Table")},
        {"notename", "category", tr("Appearance")},   {"notename", "label", tr("Note Name Legend")},
        {"table_data", "invisible", "1"},             {"table_data", "category", "<absent>"},
        {"filename", "style", "file"},                {"filename", "invisible", "1"},
        {"filename", "label", tr("Table Data File")}, {"filename", "category", "<absent>"},
        {"shadowalpha", "label", tr("Shadow Alpha")}, {"shadowalpha", "category", tr("Shadow")},
        {"shadowblend", "default", "0"},              {"shadowproportion", "paint", "1"},
        {"bgcolor2", "obsolete", "1"},                {"bordercolor", "invisible", "1"},
        {"legend", "obsolete", "1"},
        {"readonly", "label", tr("Read Only")},       {"readonly", "category", tr("Behavior")},
        {"readonly", "style", "onoff"},               {"readonly", "default", "0"},
        {"readonly", "save", "1"},                    {"readonly", "paint", "<absent>"},
        {"envelope", "label", tr("Show Every Value")}, {"envelope", "category", tr("Appearance")},
        {"envelope", "style", "onoff"},               {"envelope", "default", "0"},
        {"envelope", "save", "1"},                    {"envelope", "paint", "1"},
        {"drawstyle", "label", tr("Draw Style")},     {"drawstyle", "category", tr("Appearance")},
        {"drawstyle", "style", "enumindex"},          {"drawstyle", "default", "0"},
        {"drawstyle", "save", "1"},                   {"drawstyle", "paint", "1"},
        {"axes", "label", tr("Show Axes")},           {"axes", "category", tr("Appearance")},
        {"axes", "style", "onoff"},                   {"axes", "default", "0"},
        {"axes", "save", "1"},                        {"axes", "paint", "1"},
        {"grid", "label", tr("Show Grid")},           {"grid", "category", tr("Appearance")},
        {"grid", "style", "onoff"},                   {"grid", "default", "0"},
        {"grid", "save", "1"},                        {"grid", "paint", "1"},
        {"snap", "label", tr("Snap Values To")},      {"snap", "category", tr("Behavior")},
        {"snap", "default", "0"},                     {"snap", "save", "1"},
        {"snap", "paint", "<absent>"},
    };
    for (const auto &k : cases) EXPECT_EQ(property(k.attr, k.prop), k.value) << k.attr << " " << k.prop;
    // The inspector's tool menu is three words, not one word with spaces in it; a colour's
    // legacy default is four numbers.
    std::vector<vn_atom> words;
    ASSERT_TRUE(vorn::class_attr_property(g_grafel_class, gensym("tool"), gensym("enumvals"), words));
    ASSERT_EQ(words.size(), 3u);
    // The count alone would also accept three numbers, so each atom's type is checked too.
    for (const vn_atom &w : words) EXPECT_EQ(atom_gettype(&w), VN_ATOM_SYM);
    // `words` still holds the three atoms of `tool`. The count of 4 is met only if the lookup
    // replaces what the vector held; appending would give 7.
    ASSERT_TRUE(vorn::class_attr_property(g_grafel_class, gensym("drawstyle"), gensym("enumvals"), words));
    EXPECT_EQ(words.size(), 4u);
    std::vector<vn_atom> rgba;
    ASSERT_TRUE(vorn::class_attr_property(g_grafel_class, gensym("linecolor"), gensym("legacydefault"), rgba));
    // Must stop on a wrong count, as the next line reads the fourth element.
    ASSERT_EQ(rgba.size(), 4u);
    EXPECT_EQ(atom_gettype(&rgba[3]), VN_ATOM_FLOAT);
    // Exact equality, unlike the bit test on the class flags: one more flag on `table_data` would
    // fail.
    EXPECT_EQ(vorn::class_attr_flags(g_grafel_class, gensym("table_data")), VN_ATTR_SET_OPAQUE_USER);
}

// These defaults sit in a dictionary attached to the class, apart from the "legacydefault"
// property of the attributes. For `bgcolor`, `textcolor` and `linecolor` both places are tested
// with the same text, so a changed colour has to change in both.
TEST(ViewRegistration, LegacyDefaults) {
    // The cast is unchecked: it relies on a dictionary being what is stored under this name.
    auto *d = reinterpret_cast<vn_dictionary *>(class_extra_lookup(g_grafel_class, gensym("legacydefaults")));
    ASSERT_NE(d, nullptr);
    // Together with the four different keys found below, this count proves that the dictionary
    // holds no others, such as `selectioncolor`.
    EXPECT_EQ(dictionary_getentrycount(d), 4);
    const struct {
        const char *attr, *value;
    } cases[] = {{"bgcolor", "0.93 0.93 0.93 1."}, {"textcolor", "0. 0. 0. 1."},
                 {"pointcolor", "0. 0. 0. 1."}, {"linecolor", "0. 0. 0. 0.3"}};
    for (const auto &k : cases) {
        // Declared inside the loop so that every key starts from zero and null, with nothing left
        // over from the one before.
        long argc = 0;
        vn_atom *argv = nullptr;
        // A failed lookup ends the test before argc and argv are read.
        ASSERT_EQ(dictionary_getatoms(d, gensym(k.attr), &argc, &argv), VN_ERR_NONE) << k.attr;
        EXPECT_EQ(vorn::atoms_to_text(argc, argv), k.value) << k.attr;
    }
}
