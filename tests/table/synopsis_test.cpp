// synopsis_test.cpp: every message the module registers carries its synopsis (one line: the
// message with its arguments by name, then what it does), and the README's message tables
// give each message in the form its synopsis gives, listing every message of the class.
#include "tests/table/support.h"

#include "view/grafel.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>

using namespace tabletest;

namespace {

bool is_host_method(vn_class *c, vn_symbol *sel) {
    for (int f : vorn::class_method_forms(c, sel))
        if (f == VN_ARG_CANT) return true;
    return false;
}

// The synopsis property of the message; empty when absent or not one symbol.
std::string synopsis(vn_class *c, vn_symbol *sel) {
    std::vector<vn_atom> v;
    if (!vorn::class_method_property(c, sel, gensym("synopsis"), v) || v.size() != 1 ||
        atom_gettype(&v[0]) != VN_ATOM_SYM)
        return "";
    return atom_getsym(&v[0])->s_name;
}

// "import FILE [COLUMN [SCALE]]" of "import FILE [COLUMN [SCALE]]: reads ...".
std::string form_of(const std::string &syn) { return syn.substr(0, syn.find(": ")); }

// The messages users send: the class's methods but those only the host and code call.
std::vector<vn_symbol *> sent_messages(vn_class *c) {
    std::vector<vn_symbol *> out;
    for (vn_symbol *sel : vorn::class_method_names(c))
        if (!is_host_method(c, sel)) out.push_back(sel);
    return out;
}

// The message forms of the README's table under the heading that starts with `heading`: the
// code spans of each row's first cell ("`min`, `max`" gives both), by message name.
std::map<std::string, std::string> readme_forms(const std::string &heading) {
    std::ifstream in(VORN_SOURCE_DIR "/README.md");
    EXPECT_TRUE(in.good()) << "README.md";
    std::map<std::string, std::string> out;
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0) inside = line.rfind(heading, 0) == 0;
        if (!inside || line.rfind("| `", 0) != 0) continue;
        // The first cell ends at the first '|' that no backslash escapes.
        size_t end = 1;
        while (end < line.size() && !(line[end] == '|' && line[end - 1] != '\\')) end++;
        std::string cell = line.substr(1, end - 1);
        for (size_t at = cell.find('`'); at != std::string::npos; at = cell.find('`', at)) {
            size_t close = cell.find('`', at + 1);
            if (close == std::string::npos) break;
            std::string form = cell.substr(at + 1, close - at - 1);
            for (size_t e = form.find("\\|"); e != std::string::npos; e = form.find("\\|", e))
                form.erase(e, 1);
            std::string name = form.substr(0, form.find(' '));
            EXPECT_EQ(out.count(name), 0u) << name << " twice under " << heading;
            out[name] = form;
            at = close + 1;
        }
    }
    EXPECT_FALSE(out.empty()) << "no message table under " << heading;
    return out;
}

}  // namespace

TEST(Synopsis, EveryMessageOfEveryClassHasOne) {
    vn_common_symbols *cs = module_symbols();
    const struct {
        vn_symbol *name_space;
        const char *name;
    } classes[] = {
        {cs->s_box, "table"}, {cs->s_box, "grafel"}, {cs->s_nobox, "tablewindow"},
        {cs->s_nobox, "tabledata"}};
    size_t checked = 0;
    for (const auto &k : classes) {
        vn_class *c = class_findbyname(k.name_space, gensym(k.name));
        ASSERT_NE(c, nullptr) << k.name;
        for (vn_symbol *sel : sent_messages(c)) {
            std::string s = synopsis(c, sel), name = sel->s_name;
            SCOPED_TRACE(std::string(k.name) + " " + name);
            ASSERT_FALSE(s.empty()) << "no synopsis";
            EXPECT_EQ(s.find('\n'), std::string::npos) << s;
            // The message's own name first, then its arguments, then what it does.
            EXPECT_EQ(s.rfind(name, 0), 0u) << s;
            EXPECT_TRUE(s.size() > name.size() && (s[name.size()] == ' ' || s[name.size()] == ':'))
                << s;
            size_t colon = s.find(": ");
            ASSERT_NE(colon, std::string::npos) << s;
            EXPECT_GT(s.size(), colon + 2) << s;
            checked++;
        }
    }
    EXPECT_GT(checked, 0u);
}

TEST(Synopsis, ImportAndExportGiveTheirArgumentsByName) {
    EXPECT_EQ(synopsis(g_table_class, gensym("import")),
              "import FILE [COLUMN [SCALE]]: reads plain numbers or a sound file into the table");
    EXPECT_EQ(form_of(synopsis(g_table_class, gensym("export"))), "export FILE [csv | RATE [BITS]]");
    // The engine's messages read the same on both owners.
    for (const char *m : {"import", "export", "dump", "send", "set"})
        EXPECT_EQ(synopsis(g_grafel_class, gensym(m)), synopsis(g_table_class, gensym(m))) << m;
}

// The README's tables against the synopses: each form it gives is the synopsis's, and no
// message of the class is missing. A view answers the table's messages as the table does, so
// its own table lists only its own; the rest must stand in the table's.
TEST(Synopsis, TheReadmeTablesGiveTheFormsOfTheSynopses) {
    const std::map<std::string, std::string> table_rows = readme_forms("## The `table` box's messages");
    const std::map<std::string, std::string> view_rows = readme_forms("## The `grafel` view's messages");
    const struct {
        vn_class *c;
        const std::map<std::string, std::string> *own, *also;
    } cases[] = {{g_table_class, &table_rows, nullptr}, {g_grafel_class, &view_rows, &table_rows}};
    for (const auto &k : cases) {
        std::set<std::string> sent;
        for (vn_symbol *sel : sent_messages(k.c)) {
            std::string name = sel->s_name;
            SCOPED_TRACE(std::string(class_nameget(k.c)->s_name) + " " + name);
            sent.insert(name);
            const std::string *form = nullptr;
            if (auto r = k.own->find(name); r != k.own->end()) form = &r->second;
            else if (auto a = k.also ? k.also->find(name) : table_rows.end(); a != table_rows.end())
                form = &a->second;
            if (!form) {
                ADD_FAILURE() << "the README has no row for it";
                continue;
            }
            EXPECT_EQ(*form, form_of(synopsis(k.c, sel)));
        }
        for (const auto &[name, form] : *k.own)
            EXPECT_TRUE(sent.count(name)) << "the README lists " << form << ", which "
                                          << class_nameget(k.c)->s_name << " does not take";
    }
}
