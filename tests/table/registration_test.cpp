// registration_test.cpp: what the module entry leaves registered for `table`: its messages in
// order with their argument forms, its attributes with their properties, the method properties,
// and the namespaces of the classes.
#include "tests/table/support.h"

#include "vorn/app/window/menus.h"

#include <algorithm>
#include <cstring>
#include <iterator>

using namespace tabletest;

namespace {

// The marker <absent> keeps a property that does not exist apart from one that exists with no
// atoms, so the tables below can also demand that a property is missing.
std::string property(vn_class *c, const char *attr, const char *prop) {
    std::vector<vn_atom> out;
    if (!vorn::class_attr_property(c, gensym(attr), gensym(prop), out)) return "<absent>";
    return text(out);
}

// Does for a message what property does for an attribute, with the same marker.
std::string method_property(vn_class *c, const char *msg, const char *prop) {
    std::vector<vn_atom> out;
    if (!vorn::class_method_property(c, gensym(msg), gensym(prop), out)) return "<absent>";
    return text(out);
}

}  // namespace

TEST(TableRegistration, MessagesInOrderWithTheirForms) {
    const std::vector<std::string> expected = {
        "int", "float", "inv", "quantile", "fquantile", "bang", "table", "sum", "set", "clear",
        "const", "dblclick", "open", "wclose", "in1", "length", "next", "goto", "prev", "max",
        "list", "min", "dump", "setbits", "getbits", "read", "write", "load", "normal", "send",
        "preset", "refer", "cancel", "flags", "getvalueof", "setvalueof", "assist", "notify",
        "getdata", "appendtodictionary", "clearclkset", "geteditbox", "geteditbang", "inletinfo",
        "tabrange", "fileusage", "import", "export"};
    std::vector<std::string> got;
    // The names come in the order of registration, and the vectors are compared whole, so a
    // message that is added, dropped or moved fails the test.
    for (vn_symbol *s : vorn::class_method_names(g_table_class)) got.push_back(s->s_name);
    EXPECT_EQ(got, expected);

    const int L = VN_ARG_LONG, F = VN_ARG_FLOAT, G = VN_ARG_GIMME, C = VN_ARG_CANT;
    // Both the number and the order of the argument forms count: setbits must take four longs, and
    // the empty list for bang means that it takes no arguments. The messages left out of this
    // table are checked by name only.
    const struct {
        const char *msg;
        std::vector<int> forms;
    } cases[] = {
        {"int", {L}},       {"float", {F}},          {"bang", {}},           {"table", {G}},
        {"set", {G}},       {"dblclick", {C}},       {"open", {}},           {"setbits", {L, L, L, L}},
        {"getbits", {L, L, L}}, {"read", {VN_ARG_DEFSYM}}, {"write", {VN_ARG_DEFSYM}},
        {"refer", {VN_ARG_SYM}}, {"flags", {G}},     {"getvalueof", {C}},    {"notify", {C}},
        {"tabrange", {L}},  {"fileusage", {C}},      {"dump", {G}},          {"send", {G}},
        {"import", {G}},    {"export", {G}},
    };
    for (const auto &k : cases)
        EXPECT_EQ(vorn::class_method_forms(g_table_class, gensym(k.msg)), k.forms) << k.msg;
}

// The editor window: its internal methods and its menu commands, each in order.
TEST(TableRegistration, EditorWindowMethodsAndCommandsInOrder) {
    ASSERT_NE(g_tablewindow_class, nullptr);
    // The class is looked up in both namespaces: it has to be found among the classes that are no
    // boxes, and the box namespace must not know it.
    EXPECT_EQ(class_findbyname(module_symbols()->s_nobox, gensym("tablewindow")), g_tablewindow_class);
    EXPECT_EQ(class_findbyname(module_symbols()->s_box, gensym("tablewindow")), nullptr);
    const std::vector<std::string> methods = {"notify",  "attachtable", "updatecommand",
                                              "saveto",  "getdeftype",  "gettypelist",
                                              "getdefext", "open", "importcolumn"};
    std::vector<std::string> got;
    for (vn_symbol *s : vorn::class_method_names(g_tablewindow_class)) {
        got.push_back(s->s_name);
        // The answer to Import...'s question comes as a message, as the host sends it.
        const int form = std::string(s->s_name) == "importcolumn" ? VN_ARG_GIMME : VN_ARG_CANT;
        EXPECT_EQ(vorn::class_method_forms(g_tablewindow_class, s), std::vector<int>{form}) << s->s_name;
    }
    EXPECT_EQ(got, methods);
    // The order is part of the check, as with the methods, so a new command has to be entered here
    // at the place where it is registered.
    const std::vector<std::string> commands = {
        "cut",        "copy",     "paste",     "clr",      "selectall", "windsaveas", "windsave",
        "penciltool", "handtool", "selecttool", "linetool", "zoomin",   "zoomout",  "undo",
        "redo",
        // zooming to the selection and back, and the Table menu, after what was there
        "zoomselection", "zoomfit", "zoomback", "reverse", "rotate", "invert", "normalize",
        "randomize", "ramp", "smooth", "import", "export", "exportpicture",
        // the View menu's styles, axes, grid and range, then sorting and shuffling
        "showaxes", "showgrid", "drawpoints", "drawbars", "drawlines", "drawsteps", "fitrange",
        "sort", "shuffle", "sortdown"};
    // The vector still holds the method names and has to be emptied before the commands are
    // collected.
    got.clear();
    for (vn_symbol *s : vorn::class_command_names(g_tablewindow_class)) got.push_back(s->s_name);
    EXPECT_EQ(got, commands);
}

// The host builds the editor's menus from its own table: every command the editor registers
// has a row there, and every row an editor window can show names a command that it has (its
// class's, or the host's own in every window), so a command cannot go missing from the menus
// nor a row name a command that is not there.
TEST(TableRegistration, EditorCommandsAndTheHostsMenusAgree) {
    // Makes a predicate for the searches below. The row type is left open because both the menu
    // rows and the host's commands are searched, and each has a command member. It compares text
    // with strcmp, as equal names need not share one address.
    auto named = [](const char *command) {
        return [command](const auto &row) { return std::strcmp(row.command, command) == 0; };
    };
    std::vector<vn_symbol *> registered = vorn::class_command_names(g_tablewindow_class);
    // With no commands registered the first loop would pass without checking anything.
    ASSERT_FALSE(registered.empty());
    // The first direction: a command that the editor registers but no menu row names is reported
    // here.
    for (vn_symbol *s : registered)
        EXPECT_TRUE(std::any_of(std::begin(vorn::kMenuRows), std::end(vorn::kMenuRows), named(s->s_name)))
            << s->s_name << " has no row in the host's menus";
    for (const vorn::MenuRow &row : vorn::kMenuRows) {
        // The second direction starts from the row. If the host has a command of that name, its
        // in_editor flag settles the matter; only names unknown to the host are looked for among
        // the editor's commands.
        const vorn::HostCommand *host =
            std::find_if(std::begin(vorn::kHostCommands), std::end(vorn::kHostCommands), named(row.command));
        if (host != std::end(vorn::kHostCommands) && !host->in_editor) continue;  // a patcher window's
        // The search compares symbol pointers, which works because gensym returns the same symbol
        // for the same text.
        bool ok = host != std::end(vorn::kHostCommands) ||
                  std::find(registered.begin(), registered.end(), gensym(row.command)) != registered.end();
        EXPECT_TRUE(ok) << row.menu << " > " << row.label << ": the editor has no command " << row.command;
    }
}

TEST(TableRegistration, MethodProperties) {
    EXPECT_EQ(method_property(g_table_class, "table", "undocumented"), "1");
    EXPECT_EQ(method_property(g_table_class, "tabrange", "undocumented"), "1");
    EXPECT_EQ(method_property(g_table_class, "dblclick", "label"), "Edit");
    // The counterpart to the lines above: a message without the mark must read as absent, which
    // shows that the lookup does not answer 1 for everything.
    EXPECT_EQ(method_property(g_table_class, "int", "undocumented"), "<absent>");
}

TEST(TableRegistration, AttributesInOrderWithTheirProperties) {
    const std::vector<std::string> expected = {"embed", "showeditor", "notename", "signed",
                                               "setresizes", "table_data", "size", "range",
                                               "name", "filename"};
    std::vector<std::string> got;
    for (vn_symbol *s : vorn::class_attr_names(g_table_class)) got.push_back(s->s_name);
    EXPECT_EQ(got, expected);

    // Labels are registered as translated text, so the expected ones go through gensym_tr too;
    // comparing with the plain English would tie the test to one language.
    auto tr = [](const char *t) { return std::string(gensym_tr(t)->s_name); };
    const struct {
        const char *attr, *prop;
        std::string value;
    } cases[] = {
        {"embed", "default", "1"},           {"embed", "save", "1"},
        {"embed", "style", "onoff"},         {"embed", "label", tr("Save Data With Patcher")},
        {"showeditor", "default", "1"},      {"showeditor", "save", "1"},
        {"showeditor", "invisible", "1"},    {"showeditor", "label", "<absent>"},
        {"notename", "default", "0"},        {"notename", "paint", "1"},
        {"notename", "style", "onoff"},      {"notename", "label", tr("Note Name Legend")},
        {"signed", "save", "1"},             {"signed", "paint", "1"},
        {"signed", "label", tr("Signed Values")},
        {"setresizes", "default", "0"},      {"setresizes", "style", "onoff"},
        {"setresizes", "label", tr("set Message Resizes Table")},
        {"setresizes", "paint", "<absent>"},
        {"table_data", "invisible", "1"},    {"table_data", "save", "<absent>"},
        {"size", "save", "1"},               {"size", "label", tr("Table Size")},
        {"range", "save", "1"},              {"range", "label", tr("Table Range")},
        {"name", "save", "1"},               {"name", "label", tr("Table Name")},
        {"filename", "style", "file"},       {"filename", "invisible", "1"},
        {"filename", "label", tr("Table Data File")}, {"filename", "save", "<absent>"},
        {"size", "category", "<absent>"},
    };
    // The rows that expect <absent> matter as much as the others: table_data and filename must not
    // carry the save property, and showeditor must have no label.
    for (const auto &k : cases)
        EXPECT_EQ(property(g_table_class, k.attr, k.prop), k.value) << k.attr << " " << k.prop;

    // The two flags make the attribute's getter opaque both to code and to the user. The size
    // attribute, with no flags at all, is the plain case beside it.
    EXPECT_EQ(vorn::class_attr_flags(g_table_class, gensym("table_data")),
              VN_ATTR_GET_OPAQUE | VN_ATTR_GET_OPAQUE_USER);
    EXPECT_EQ(vorn::class_attr_flags(g_table_class, gensym("size")), 0);
}

TEST(TableRegistration, ClassesAndNamespaces) {
    vn_common_symbols *cs = module_symbols();
    EXPECT_EQ(class_findbyname(cs->s_box, gensym("table")), g_table_class);
    // The flag tells the host that the class deals with the typed attribute arguments itself, such
    // as the @size in a box's text.
    EXPECT_TRUE(class_getflags(g_table_class) & VN_CLASS_FLAG_OWNATTRARGS);
    // As with the editor window, the data class is found outside the box namespace and must not
    // turn up inside it.
    EXPECT_EQ(class_findbyname(cs->s_nobox, gensym("tabledata")), g_tabledata_class);
    EXPECT_EQ(class_findbyname(cs->s_box, gensym("tabledata")), nullptr);
    // The module words are there for the engine to read at run time.
    EXPECT_EQ(g_words.editbang, gensym("editbang"));
    // Comparing pointers is enough, since each text has one symbol; a word that was left unset at
    // registration would differ from it.
    EXPECT_EQ(g_words.selectionupdated, gensym("selectionupdated"));
    EXPECT_EQ(g_words.size, gensym("size"));
}
