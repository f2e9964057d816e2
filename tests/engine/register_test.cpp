// The engine's registration tables: forms derived from handler types, the tables as an owner
// class receives them, and engine entries applied one by one among an owner's own.
#include "tests/engine/fixture.h"

#include "engine/register.h"

#include <cstddef>
#include <cstring>

using namespace enginetest;

namespace {

using fn_none = void (*)(vn_object *);
using fn_long = void (*)(vn_object *, vn_int);
using fn_longs4 = void (*)(vn_object *, vn_int, vn_int, vn_int, vn_int);
using fn_longs5 = void (*)(vn_object *, vn_int, vn_int, vn_int, vn_int, vn_int);
using fn_float = void (*)(vn_object *, double);
using fn_sym = void (*)(vn_object *, vn_symbol *);
using fn_gimme = void (*)(vn_object *, vn_symbol *, long, vn_atom *);
using fn_answer = vn_err (*)(vn_object *, long *, vn_atom **);
using fn_mixed = void (*)(vn_object *, vn_int, double);

// These checks run while compiling, so a change in how forms are derived breaks the build, not a
// run. The typed form takes a void handler whose arguments after the object are none, one to four
// integers, one float, one symbol, or the selector, count and atoms of a gimme.
static_assert(reg_form_fits<reg_form::typed, fn_none>);
static_assert(reg_form_fits<reg_form::typed, fn_long>);
static_assert(reg_form_fits<reg_form::typed, fn_longs4>);
static_assert(!reg_form_fits<reg_form::typed, fn_longs5>);  // the host takes at most four
static_assert(reg_form_fits<reg_form::typed, fn_float>);
static_assert(reg_form_fits<reg_form::typed, fn_sym>);
static_assert(reg_form_fits<reg_form::typed, fn_gimme>);
// A handler that returns an error and fills output pointers has no typed form, nor has one that
// mixes integer and float arguments.
static_assert(!reg_form_fits<reg_form::typed, fn_answer>);
static_assert(!reg_form_fits<reg_form::typed, fn_mixed>);
// The optional forms hold a handler to one argument of their own type: optsym refuses an integer,
// and optlong refuses four.
static_assert(reg_form_fits<reg_form::optsym, fn_sym>);
static_assert(!reg_form_fits<reg_form::optsym, fn_long>);
static_assert(reg_form_fits<reg_form::optlong, fn_long>);
static_assert(!reg_form_fits<reg_form::optlong, fn_longs4>);
// The host form accepts the two signatures that the typed form refused above.
static_assert(reg_form_fits<reg_form::host, fn_answer>);
static_assert(reg_form_fits<reg_form::host, fn_mixed>);

using eng = commontable_owner<testtable, &testtable::t>;

// Keeps the argument codes in order and drops the end markers, so entries compare by their real
// arguments alone. A message without arguments, such as bang, gives an empty list.
std::vector<int> forms_of(const reg_message &m) {
    std::vector<int> out;
    for (int f : m.forms)
        if (f != VN_ARG_END) out.push_back(f);
    return out;
}

// Checks a message three ways: by id, by name, and in the class that the host holds. The first two
// must yield the same entry, which is why addresses are compared.
TEST(EngineRegister, EachMessageHasTheFormOfItsHandler) {
    const int L = VN_ARG_LONG, F = VN_ARG_FLOAT, G = VN_ARG_GIMME, C = VN_ARG_CANT;
    const struct {
        commontable_message id;
        const char *name;
        std::vector<int> forms;
    } cases[] = {
        {CT_MSG_INT, "int", {L}},          {CT_MSG_FLOAT, "float", {F}},
        {CT_MSG_BANG, "bang", {}},         {CT_MSG_SET, "set", {G}},
        {CT_MSG_LIST, "list", {G}},        {CT_MSG_SETBITS, "setbits", {L, L, L, L}},
        {CT_MSG_GETBITS, "getbits", {L, L, L}},
        {CT_MSG_READ, "read", {VN_ARG_DEFSYM}},
        {CT_MSG_WRITE, "write", {VN_ARG_DEFSYM}},
        {CT_MSG_REFER, "refer", {VN_ARG_SYM}},
        {CT_MSG_GETVALUEOF, "getvalueof", {C}}, {CT_MSG_FILEUSAGE, "fileusage", {C}},
        {CT_MSG_SETVALUEOF, "setvalueof", {C}}, {CT_MSG_CLEARCLKSET, "clearclkset", {C}},
        {CT_MSG_GETEDITBOX, "geteditbox", {C}}, {CT_MSG_GETEDITBANG, "geteditbang", {C}},
    };
    for (const auto &k : cases) {
        const reg_message &m = eng::message(k.id);
        EXPECT_STREQ(m.name, k.name);
        EXPECT_EQ(forms_of(m), k.forms) << k.name;
        EXPECT_EQ(eng::message(k.name), &m) << k.name;
        // As the owner class received it.
        EXPECT_EQ(vorn::class_method_forms(testtable_class(), gensym(k.name)), k.forms) << k.name;
    }
    // A name that is not in the engine's table answers null instead of failing.
    EXPECT_EQ(eng::message("paint"), nullptr);
    // Compares the number of entries with the number of ids, so a mismatch shows even for a
    // message that cases does not list.
    ASSERT_EQ(eng::messages().size(), static_cast<size_t>(CT_MSG_COUNT));
}

// The order counts here, not just the presence: the owner's own notify must come after the
// engine's messages. A new message on the test class has to be added to want as well.
TEST(EngineRegister, OwnerClassHasEveryEngineEntryInOrder) {
    std::vector<std::string> want;
    for (const reg_message &m : eng::messages()) want.push_back(m.name);
    want.push_back("notify");
    std::vector<std::string> got;
    for (vn_symbol *s : vorn::class_method_names(testtable_class())) got.push_back(s->s_name);
    EXPECT_EQ(got, want);

    // The test class adds no attributes of its own, so the two lists must match exactly.
    want.clear();
    for (const reg_attr &a : eng::attrs()) want.push_back(a.name);
    got.clear();
    for (vn_symbol *s : vorn::class_attr_names(testtable_class())) got.push_back(s->s_name);
    EXPECT_EQ(got, want);
    EXPECT_EQ(vorn::class_attr_flags(testtable_class(), gensym("table_data")),
              VN_ATTR_GET_OPAQUE | VN_ATTR_GET_OPAQUE_USER);
}

// An owner whose engine record is not the first member: the adapters and the embed field
// still find it.
struct lateowner {
    vn_object ob;
    // Moves the engine record away from the start of the owner, so an adapter that assumed a fixed
    // place would read the wrong memory.
    double before[3];
    commontable t;
};

TEST(EngineRegister, AdaptersFindTheEngineWhereverTheOwnerKeepsIt) {
    using late = commontable_owner<lateowner, &lateowner::t>;
    // The host is given one offset from the start of the owner, so it must be the sum of the
    // record's place in the owner and the field's place in the record.
    EXPECT_EQ(late::attr(CT_ATTR_EMBED).offset,
              static_cast<long>(offsetof(lateowner, t) + offsetof(commontable, embed)));
    EXPECT_EQ(eng::attr(CT_ATTR_EMBED).offset,
              static_cast<long>(offsetof(testtable, t) + offsetof(commontable, embed)));
    // Attributes follow the same lookup rule as messages: a known name gives the address of the
    // table's entry, an unknown one null.
    EXPECT_EQ(late::attr("size"), &late::attr(CT_ATTR_SIZE));
    EXPECT_EQ(late::attr("tool"), nullptr);
    EXPECT_EQ(late::attr(CT_ATTR_TABLE_DATA).get, nullptr);

    // The record is zeroed and never registered with the host; the getter is called directly and
    // needs only the store pointer set below. The store is a local, so it must outlive that call.
    lateowner rec{};
    vn_atom a[1];
    long argc = 1;
    // argv starts at a buffer of one atom, and the answer is read back through argv, not through
    // the buffer, because the getter receives the address of argv and may change it.
    vn_atom *argv = a;
    // The size getter reads the store through the record the adapter found.
    tabledata store{};
    store.size = 12;
    rec.t.store = &store;
    ASSERT_EQ(late::attr(CT_ATTR_SIZE).get(&rec.ob, nullptr, &argc, &argv), VN_ERR_NONE);
    EXPECT_EQ(atom_getlong(argv), 12);
}

// with_setter must give back a changed copy. The getter and name carry over, and the shared entry
// keeps its own setter, or one owner's override would reach other users of the table.
TEST(EngineRegister, OwnerSetterReplacesTheEngineOne) {
    vn_attr_setter own = [](vn_object *, vn_object *, long, vn_atom *) { return VN_ERR_NONE; };
    reg_attr a = eng::attr(CT_ATTR_NAME).with_setter(own);
    EXPECT_EQ(a.set, own);
    EXPECT_EQ(a.get, eng::attr(CT_ATTR_NAME).get);
    EXPECT_STREQ(a.name, "name");
    EXPECT_NE(eng::attr(CT_ATTR_NAME).set, own);
}

}  // namespace
