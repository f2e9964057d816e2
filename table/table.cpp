// table.cpp: the `table` box: creation from typed text and from the saved box dictionary, the
// editor window it owns, renaming, notifications, saving, and the class registration.
#include "table/table.h"

#include "table/tablewindow.h"

#include "engine/register.h"
#include "support/methods.h"
#include "support/symbols.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// The symbol every table box binds itself to as it is created; other host objects read it to
// reach the box made last.
vn_symbol *last_table_symbol() { return g_words.lasttable; }

// Gives the flags message a method to land on; the parameters are unnamed because none of them is
// read.
void table_flags(table *, vn_symbol *, long, vn_atom *) {}

// Has the argument list that defer calls with. The cast back from vn_object relies on t_ob being
// the first member of table, as table_open passes &x->t_ob.
void deferred_dblclick(vn_object *x, vn_symbol *, long, vn_atom *) {
    table_dblclick(reinterpret_cast<table *>(x));
}
// An editor that went away between the request and this call does no harm, as table_closeeditor
// returns at once when there is none.
void deferred_closeeditor(vn_object *x, vn_symbol *, long, vn_atom *) {
    table_closeeditor(reinterpret_cast<table *>(x));
}

// Four numbers, each finite, the width and height not below 0: else the saved editor
// rectangle is no rectangle, and the editor keeps its default place.
bool is_rect(const vn_atom *argv) {
    // Reads four atoms without knowing how many there are, so the caller must have checked for
    // argc == 4 first.
    for (int i = 0; i < 4; ++i) {
        const long t = atom_gettype(argv + i);
        if (t != VN_ATOM_INT && t != VN_ATOM_FLOAT) return false;
        // An infinite width would pass the sign test below, and nothing else would stop a NaN in
        // the first two numbers.
        if (!std::isfinite(atom_getfloat(argv + i))) return false;
    }
    // Only width and height are bounded: -200 50 400 300 is accepted, 10 20 -5 300 is not, and a
    // size of 0 passes.
    return atom_getfloat(argv + 2) >= 0 && atom_getfloat(argv + 3) >= 0;
}

// Reads the entries a saved box left in its dictionary; the entries win over the arguments.
void restore_from_dictionary(table *x, vn_dictionary *d) {
    long argc = 0;
    vn_atom *argv = nullptr;
    if (dictionary_getatoms(d, g_words.table_data, &argc, &argv) == VN_ERR_NONE && argc >= 1 &&
        argv)
        commontable_settabledata(&x->t, argc, argv);
    // Cleared so that the second lookup starts with no atoms rather than with those of table_data.
    argc = 0;
    argv = nullptr;
    if (dictionary_getatoms(d, g_words.editor_rect, &argc, &argv) == VN_ERR_NONE && argc == 4 &&
        argv && is_rect(argv)) {
        // The whole rectangle has been checked by now, so the four fields are replaced together or
        // not at all.
        for (int i = 0; i < 4; ++i) x->t.editorrect[i] = clamp32(atom_getlong(argv + i));
    }
    // An entry missing from the dictionary leaves its field as commontable_new set it.
    vn_int v = 0;
    if (dictionary_getlong(d, g_words.showeditor, &v) == VN_ERR_NONE)
        x->t.editoronload = static_cast<uint8_t>(v);
    if (dictionary_getlong(d, g_words.embed, &v) == VN_ERR_NONE)
        x->t.embed = static_cast<uint8_t>(v);
}

}  // namespace

// [SECTION] creation and freeing

void *table_new(vn_symbol *, long argc, vn_atom *argv) {
    auto *x = reinterpret_cast<table *>(object_alloc(g_table_class));
    if (!x) return nullptr;
    x->t.owner = &x->t_ob;
    // Must be null before anything can fail: freeing the box runs table_free, which closes
    // whatever editor it finds here.
    x->editor = nullptr;
    if (!commontable_new(&x->t, argc, argv, commontable_owner<table, &table::t>::redrawtick)) {
        // Out of memory even for a private table (the engine said so).
        object_free(&x->t_ob);
        return nullptr;
    }
    x->t.editbox = nullptr;
    x->t.attrowner = &x->t_ob;
    // Bound only while the host restores a saved patcher.
    if (vn_object *d = module_symbols()->s_dictionary->s_thing)
        restore_from_dictionary(x, reinterpret_cast<vn_dictionary *>(d));
    // Reached only by a box that was fully made, so a failed one never takes the binding. It
    // replaces that of an earlier table box.
    last_table_symbol()->s_thing = &x->t_ob;
    // Comes last, since the saved dictionary may have changed this flag, and the window should
    // find the restored values and rectangle in place.
    if (x->t.editoronload) table_dblclick(x);
    return x;
}

// Takes the window down first, while x->t is still alive: the window works on its store, and
// table_editorgone writes into it.
void table_free(table *x) {
    if (x->editor) tablewindow_close(x->editor);
    x->editor = nullptr;
    // Whoever reads "#T" later must not reach a freed box.
    vn_symbol *last = last_table_symbol();
    // Clears only its own binding. With boxes A and then B made, freeing A leaves the symbol at B,
    // while freeing B leaves it null and does not bring A back.
    if (last->s_thing == &x->t_ob) last->s_thing = nullptr;
    commontable_free(&x->t);
}

// [SECTION] the editor window

void table_dblclick(table *x) {
    // Remembers whether this call made the window, because only a new one is discarded when
    // showing fails; an editor that already existed is kept.
    bool made = !x->editor;
    if (made) x->editor = tablewindow_create(x);
    // A new window that cannot be put on screen is no editor: a later double-click tries again.
    if (x->editor && !tablewindow_show(x->editor) && made) table_closeeditor(x);
}

// Clears the field after closing, so a second call does nothing and the next table_dblclick makes
// a new window.
void table_closeeditor(table *x) {
    if (!x->editor) return;
    tablewindow_close(x->editor);
    x->editor = nullptr;
}

void table_open(table *x) { defer(&x->t_ob, deferred_dblclick, empty_symbol(), 0, nullptr); }

void table_wclose(table *x) { defer(&x->t_ob, deferred_closeeditor, empty_symbol(), 0, nullptr); }

// Called after the engine has tried to change the name. If "b" was asked for but the store is
// still "a", the editor stays where it is.
void table_updateeditor(table *x, vn_symbol *name) {
    if (!x->editor || x->t.store->name != name) return;  // the rebinding did not take place
    tablewindow_follow(x->editor, name, x->t.store);
}

// The answer holds only until the box is bound to another table, which table_refer can do, so ask
// again rather than keep the pointer.
tabledata *table_store(table *x) { return x->t.store; }

void table_editorrect(table *x, double rect[4]) {
    for (int i = 0; i < 4; ++i) rect[i] = x->t.editorrect[i];
}

void table_editorshows(table *x, vn_object *view) { x->t.editbox = view; }

void table_editormoved(table *x) {
    vn_object *patcher = nullptr;
    // A box found in no patcher has nothing to mark. Otherwise the patcher counts as changed,
    // because the editor's rectangle is saved with it.
    if (object_obex_lookup(&x->t_ob, module_symbols()->s_obex_patcher, &patcher) == VN_ERR_NONE && patcher)
        jpatcher_set_dirty(patcher, 1);
}

// A null rect keeps the rectangle stored before. Fractions are dropped toward zero, so 120.9 is
// kept as 120 and -3.5 as -3.
void table_editorgone(table *x, const double *rect) {
    if (rect)
        for (int i = 0; i < 4; ++i) x->t.editorrect[i] = trunc32(rect[i]);
    // Only forgets the window and does not close it; the next double-click then creates another.
    x->editor = nullptr;
    x->t.editbox = nullptr;
}

// [SECTION] names and ranges

void table_retype(table *x, vn_symbol *, long argc, vn_atom *argv) {
    short n = short_count(argc);
    // The number of arguments before the first @ attribute; only these can be the range and the
    // name.
    long lead = attr_args_offset(n, argv);
    vn_symbol *name = empty_symbol();
    // 0 stands for no range given, which works because a given one is raised to at least 1 below.
    int32_t range = 0;
    if (lead >= 1) {
        if (atom_gettype(argv) == VN_ATOM_INT) {
            // Both 0 and -5 become 1, and so does 4294967296, whose low 32 bits are 0.
            range = std::max<int32_t>(1, commontable_low32(atom_getlong(argv)));
            if (lead >= 2 && atom_gettype(argv + 1) == VN_ATOM_SYM) name = atom_getsym(argv + 1);
        } else if (atom_gettype(argv) == VN_ATOM_SYM) {
            // A leading name ends the search: of "foo 128" only foo is used.
            name = atom_getsym(argv);
        }
        if (range && range != x->t.store->range) {
            x->t.store->range = range;
            object_attr_touch(&x->t_ob, g_words.range);
        }
    }
    // The range has been written by now, so with "64 b" it goes to the table bound on arrival,
    // before the name changes.
    if (name != empty_symbol() && name != x->t.store->name) {
        vn_atom a;
        atom_setsym(&a, name);
        // Goes through the attribute, whose setter is table_setname, so that the editor follows
        // too.
        object_attr_setvalueof(&x->t_ob, g_words.name, 1, &a);
    }
    // Runs last, so an attribute typed after the arguments has the final word over them.
    attr_args_process(&x->t_ob, n, argv);
}

void table_refer(table *x, vn_symbol *name) {
    // Kept for comparison: referring to the table already bound leaves the store the same, and no
    // change is then announced.
    tabledata *before = x->t.store;
    commontable_refer(&x->t, name, true, true);
    // The name is saved with the patcher, which hears of it as of any attribute set.
    if (x->t.store != before) object_attr_touch(&x->t_ob, g_words.name);
    table_updateeditor(x, name);
}

vn_err table_setname(table *x, vn_object *, long argc, vn_atom *argv) {
    if (argc < 1 || !argv) return VN_ERR_NONE;
    // Read before the engine acts, since table_updateeditor needs the name asked for to tell
    // whether the change took place.
    vn_symbol *name = atom_getsym(argv);
    commontable_setname(&x->t, argc, argv);
    table_updateeditor(x, name);
    return VN_ERR_NONE;
}

void table_tabrange(table *x, vn_int n) {
    // Compares the range before and after rather than with n, because the engine may settle on
    // another value than the one given.
    int32_t before = x->t.store->range;
    commontable_tabrange(&x->t, n);
    if (x->t.store->range != before) object_attr_touch(&x->t_ob, g_words.range);
}

// [SECTION] host calls

vn_err table_notify(table *x, vn_symbol *, vn_symbol *msg, vn_object *sender, void *) {
    // A change of the table is left to the engine, along with its error code. An editbang needs
    // the outlet to exist, and any other message is answered without error.
    if (msg == module_symbols()->s_modified) return commontable_notify(&x->t, sender, msg);
    if (msg == g_words.editbang && x->t.bangoutlet) outlet_bang(x->t.bangoutlet);
    return VN_ERR_NONE;
}

vn_object *table_getdata(table *x) { return &x->t.store->t_ob; }

// [SECTION] persistence

void table_appendtodictionary(table *x, vn_dictionary *d) {
    if (x->t.embed) commontable_appendtodictionary(&x->t, d);
    // Saves whether the window is open at this moment; restore_from_dictionary reads it back into
    // editoronload.
    dictionary_appendlong(d, g_words.showeditor, x->editor ? 1 : 0);
    dictionary_appendlong(d, g_words.embed, x->t.embed);
    vn_atom rect[4];
    double open[4];
    // The null test must come first, and open holds numbers only when tablewindow_getrect
    // succeeds; otherwise the stored rectangle is written.
    bool shown = x->editor && tablewindow_getrect(x->editor, open);
    for (int i = 0; i < 4; ++i) atom_setfloat(rect + i, shown ? open[i] : x->t.editorrect[i]);
    dictionary_appendatoms(d, g_words.editor_rect, 4, rect);
}

// [SECTION] registration

vn_class *g_table_class;

void table_classinit() {
    vn_common_symbols *cs = module_symbols();
    vn_class *c = class_new("table", reinterpret_cast<vn_method>(&table_new),
                            &module_thunk<table_free>::call, sizeof(table), nullptr, 0,
                            VN_ARG_GIMME, VN_ARG_END);
    class_setflags(c, VN_CLASS_FLAG_OWNATTRARGS);

    using eng = commontable_owner<table, &table::t>;
    // The eng rows come ready from the shared engine; the rows naming a table_ function are the
    // box's own, mostly where the editor or the patcher has to be told.
    const reg_message messages[] = {
        eng::message(CT_MSG_INT),
        eng::message(CT_MSG_FLOAT),
        eng::message(CT_MSG_INV),
        eng::message(CT_MSG_QUANTILE),
        eng::message(CT_MSG_FQUANTILE),
        eng::message(CT_MSG_BANG),
        reg_message_of<table_retype>("table", "table [RANGE] [NAME]: as if the box were retyped "
                                              "with these arguments (and @ attributes)"),
        eng::message(CT_MSG_SUM),
        eng::message(CT_MSG_SET),
        eng::message(CT_MSG_CLEAR),
        eng::message(CT_MSG_CONST),
        reg_method_of<table_dblclick, vn_dblclick_fn>("dblclick"),
        reg_message_of<table_open>("open", "open: opens the editor window on the table"),
        reg_message_of<table_wclose>("wclose", "wclose: closes the editor window"),
        eng::message(CT_MSG_IN1),
        eng::message(CT_MSG_LENGTH),
        eng::message(CT_MSG_NEXT),
        eng::message(CT_MSG_GOTO),
        eng::message(CT_MSG_PREV),
        eng::message(CT_MSG_MAX),
        eng::message(CT_MSG_LIST),
        eng::message(CT_MSG_MIN),
        eng::message(CT_MSG_DUMP),
        eng::message(CT_MSG_SETBITS),
        eng::message(CT_MSG_GETBITS),
        eng::message(CT_MSG_READ),
        eng::message(CT_MSG_WRITE),
        eng::message(CT_MSG_LOAD),
        eng::message(CT_MSG_NORMAL),
        eng::message(CT_MSG_SEND),
        eng::message(CT_MSG_PRESET),
        reg_message_of<table_refer>("refer",
                                    "refer NAME: moves the box and its editor to the table NAME"),
        eng::message(CT_MSG_CANCEL),
        reg_message_of<table_flags>("flags", "flags ...: accepted and ignored"),
        eng::message(CT_MSG_GETVALUEOF),
        eng::message(CT_MSG_SETVALUEOF),
        eng::message(CT_MSG_ASSIST),
        reg_method_of<table_notify, vn_notify_fn>("notify"),
        reg_method_of<table_getdata, vn_getdata_fn>("getdata"),
        reg_method_of<table_appendtodictionary, vn_save_fn>("appendtodictionary"),
        eng::message(CT_MSG_CLEARCLKSET),
        eng::message(CT_MSG_GETEDITBOX),
        eng::message(CT_MSG_GETEDITBANG),
        eng::message(CT_MSG_INLETINFO),
        reg_message_of<table_tabrange>("tabrange",
                                       "tabrange N: sets the range views show (at least 2)"),
        eng::message(CT_MSG_FILEUSAGE),
        eng::message(CT_MSG_IMPORT),
        eng::message(CT_MSG_EXPORT),
    };
    reg_add_messages(c, messages);
    const reg_prop message_props[] = {
        {"table", "undocumented", reg_kind::number, "1"},
        {"tabrange", "undocumented", reg_kind::number, "1"},
        {"dblclick", "label", reg_kind::word, "Edit"},
    };
    reg_add_message_props(c, message_props);

    // The name row replaces the engine's setter with table_setname; without that, setting the
    // attribute would leave an open editor on the old table.
    const reg_attr attrs[] = {
        eng::attr(CT_ATTR_EMBED),
        {"showeditor", &vn_common_symbols::s_char, 0, nullptr, nullptr,
         static_cast<long>(offsetof(table, showeditor))},
        eng::attr(CT_ATTR_NOTENAME),
        eng::attr(CT_ATTR_SIGNED),
        eng::attr(CT_ATTR_SETRESIZES),
        eng::attr(CT_ATTR_TABLE_DATA),
        eng::attr(CT_ATTR_SIZE),
        eng::attr(CT_ATTR_RANGE),
        eng::attr(CT_ATTR_NAME).with_setter(reg_setter<table_setname>()),
        eng::attr(CT_ATTR_FILENAME),
    };
    reg_add_attrs(c, attrs);

    // Each attribute's properties in the order they are listed for it.
    constexpr reg_kind NUMBER = reg_kind::number, WORD = reg_kind::word, LABEL = reg_kind::label;
    // Each row names an attribute, a property, the kind of its value and the value as text. The
    // attributes are added to the class above, before these rows refer to them.
    const reg_prop attr_props[] = {
        {"embed", "default", NUMBER, "1"},
        {"embed", "save", NUMBER, "1"},
        {"embed", "style", WORD, "onoff"},
        {"embed", "label", LABEL, "Save Data With Patcher"},
        {"showeditor", "default", NUMBER, "1"},
        {"showeditor", "save", NUMBER, "1"},
        {"showeditor", "invisible", NUMBER, "1"},
        {"notename", "default", NUMBER, "0"},
        {"notename", "save", NUMBER, "1"},
        {"notename", "paint", NUMBER, "1"},
        {"notename", "style", WORD, "onoff"},
        {"notename", "label", LABEL, "Note Name Legend"},
        {"signed", "default", NUMBER, "0"},
        {"signed", "save", NUMBER, "1"},
        {"signed", "paint", NUMBER, "1"},
        {"signed", "style", WORD, "onoff"},
        {"signed", "label", LABEL, "Signed Values"},
        {"setresizes", "default", NUMBER, "0"},
        {"setresizes", "save", NUMBER, "1"},
        {"setresizes", "style", WORD, "onoff"},
        {"setresizes", "label", LABEL, "set Message Resizes Table"},
        {"table_data", "invisible", NUMBER, "1"},
        {"size", "save", NUMBER, "1"},
        {"size", "label", LABEL, "Table Size"},
        {"range", "save", NUMBER, "1"},
        {"range", "label", LABEL, "Table Range"},
        {"name", "save", NUMBER, "1"},
        {"name", "label", LABEL, "Table Name"},
        {"filename", "style", WORD, "file"},
        {"filename", "label", LABEL, "Table Data File"},
        {"filename", "invisible", NUMBER, "1"},
    };
    reg_add_attr_props(c, attr_props);

    class_register(cs->s_box, c);
    // table_new allocates from this pointer, so no box can be made before it is set.
    g_table_class = c;
}
