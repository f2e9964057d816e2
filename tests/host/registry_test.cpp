// The registry and notification: delivery order, detaching or freeing clients during
// delivery, the free notification of a server, a freed client's attachments.
#include "tests/host/support.h"

#include <gtest/gtest.h>

namespace {

// Registers one server with three attached clients whose notify method logs each message in g_got
// as "id:message:sender", plus ":attribute" when data comes along. A test sets action and victim
// on a client, calls object_notify and compares the log, so order, skipped clients and repeats
// show up as plain strings. The fixture owns the server and the clients: a test that frees one
// sets its pointer to null, or TearDown would free it again. The object header stays the first
// field of client, because the code casts between vn_object and client pointers.
struct client {
    vn_object ob;
    long id;
    vn_object *server;    // to detach from, or free, during a notification
    client *victim;       // another client to detach or free during a notification
    int action;           // 0 nothing, 1 detach self, 2 detach victim, 3 free victim
};

// Emptied by SetUp; a test that compares two deliveries separately clears it in between.
std::vector<std::string> g_got;

// The data of "attr_modified" is the attribute; it answers the attribute-name query.
vn_symbol *attr_name(void *data) {
    // The attribute is an object itself, so its name comes from a method looked up by symbol, and
    // "?" stands in when it has none. Call this only with data that is not null, as client_notify
    // does.
    auto *attr = static_cast<vn_object *>(data);
    auto getname = reinterpret_cast<vn_symbol *(*)(vn_object *)>(
        object_getmethod(attr, common_symbols_gettable()->s_getname));
    return getname ? getname(attr) : gensym("?");
}

vn_err client_notify(vn_object *x, vn_symbol *sender, vn_symbol *msg, vn_object *from, void *data) {
    auto *c = reinterpret_cast<client *>(x);
    (void)from;
    // Logged before any action, so a client that detaches itself still shows the message it was
    // handling.
    g_got.push_back(std::to_string(c->id) + ":" + msg->s_name + ":" + sender->s_name +
                    (data ? std::string(":") + attr_name(data)->s_name : ""));
    // Only "ping" triggers the action; "free" and "attr_modified" are just logged, so freeing the
    // server in TearDown or in a test starts no further detaching.
    if (msg == gensym("ping")) {
        if (c->action == 1) object_detach_byptr(x, c->server);
        if (c->action == 2) object_detach_byptr(&c->victim->ob, c->server);
        if (c->action == 3) object_free(c->victim);
    }
    return VN_ERR_NONE;
}

vn_class *client_class() {
    static vn_class *c = [] {
        // The unary plus turns the lambda into a plain function pointer, which reinterpret_cast
        // needs. The constructor gives nothing, as the tests make their clients with object_alloc.
        vn_class *k = class_new("client", reinterpret_cast<vn_method>(+[](vn_symbol *, long, vn_atom *) -> void * {
                                    return nullptr;
                                }),
                                nullptr, sizeof(client), nullptr, 0, VN_ARG_CANT, VN_ARG_END);
        class_addmethod(k, reinterpret_cast<vn_method>(client_notify), "notify", VN_ARG_CANT, VN_ARG_END);
        return k;
    }();
    return c;
}

// Sets the id only. SetUp fills in server, and a test that wants an action sets it together with
// its victim.
client *client_new(long id) {
    auto *c = reinterpret_cast<client *>(object_alloc(client_class()));
    c->id = id;
    return c;
}

class Registry : public ::testing::Test {
  protected:
    void SetUp() override {
        g_got.clear();
        server = object_alloc(client_class());
        ASSERT_EQ(object_register(gensym("nobox"), gensym("srv"), server), server);
        for (long i = 0; i < 3; ++i) {
            c[i] = client_new(i + 1);
            c[i]->server = server;
            ASSERT_EQ(object_attach_byptr(&c[i]->ob, server), VN_ERR_NONE);
        }
    }
    void TearDown() override {
        // Clients go before the server, so its free message finds none of them attached. Null
        // entries are those a test has already freed.
        for (client *k : c)
            if (k) object_free(k);
        if (server) object_free(server);
        // Freeing the server must also give up its name, or the next SetUp could not register
        // "srv" again.
        EXPECT_EQ(object_findregistered(gensym("nobox"), gensym("srv")), nullptr);
    }
    vn_object *server;
    client *c[3];
};

TEST_F(Registry, DeliversInOrderOfAttachmentOnce) {
    EXPECT_EQ(object_attach_byptr(&c[0]->ob, server), VN_ERR_NONE);  // kept once
    object_notify(server, gensym("ping"), nullptr);
    EXPECT_EQ(g_got, (std::vector<std::string>{"1:ping:srv", "2:ping:srv", "3:ping:srv"}));
}

TEST_F(Registry, ClientDetachingItselfOrAnotherDuringDelivery) {
    // On the first ping client 1 logs and removes client 2, and client 3 logs and then removes
    // itself. On the second only client 1 is left; its repeated detach of client 2 fails, and the
    // result is ignored.
    c[0]->action = 2;  // the first detaches the second before its turn
    c[0]->victim = c[1];
    c[2]->action = 1;  // the third detaches itself
    object_notify(server, gensym("ping"), nullptr);
    EXPECT_EQ(g_got, (std::vector<std::string>{"1:ping:srv", "3:ping:srv"}));
    g_got.clear();
    object_notify(server, gensym("ping"), nullptr);
    EXPECT_EQ(g_got, (std::vector<std::string>{"1:ping:srv"}));
}

TEST_F(Registry, ClientFreedDuringDeliveryIsSkipped) {
    c[0]->action = 3;
    c[0]->victim = c[1];
    object_notify(server, gensym("ping"), nullptr);
    // client_notify freed this client during the delivery, so TearDown must not see the pointer.
    c[1] = nullptr;
    EXPECT_EQ(g_got, (std::vector<std::string>{"1:ping:srv", "3:ping:srv"}));
}

TEST_F(Registry, FreedClientsAttachmentsAreDropped) {
    object_free(c[1]);
    c[1] = nullptr;
    // A new client at possibly the same address is not attached by the old attachment.
    client *fresh = client_new(9);
    // Id 9 must be absent from the log, and so must the freed id 2.
    object_notify(server, gensym("ping"), nullptr);
    EXPECT_EQ(g_got, (std::vector<std::string>{"1:ping:srv", "3:ping:srv"}));
    object_free(fresh);
}

TEST_F(Registry, FreedServerSendsFreeAndForgetsItsClients) {
    object_free(server);
    server = nullptr;
    // The sender is still "srv" here: the clients are told before the name is lost.
    EXPECT_EQ(g_got, (std::vector<std::string>{"1:free:srv", "2:free:srv", "3:free:srv"}));
    EXPECT_EQ(object_findregistered(gensym("nobox"), gensym("srv")), nullptr);
}

TEST_F(Registry, UnregisteringFreesTheNameAndKeepsTheClients) {
    EXPECT_EQ(object_unregister(server), VN_ERR_NONE);
    EXPECT_EQ(object_findregistered(gensym("nobox"), gensym("srv")), nullptr);
    EXPECT_EQ(object_registeredname(server), nullptr);
    EXPECT_EQ(object_unregister(server), VN_ERR_NOT_FOUND);
    vn_object *other = object_alloc(client_class());
    // With the name now held by another object, the ping below also shows that the sender's name
    // is looked up for the server itself and not remembered from its registration.
    EXPECT_EQ(object_register(gensym("nobox"), gensym("srv"), other), other);  // the name is free
    object_notify(server, gensym("ping"), nullptr);  // no longer named: the sender's name is ""
    EXPECT_EQ(g_got, (std::vector<std::string>{"1:ping:", "2:ping:", "3:ping:"}));
    object_free(other);
}

TEST_F(Registry, AttachNeedsARegisteredServerAndNamesAreUnique) {
    vn_object *loose = object_alloc(client_class());
    EXPECT_NE(object_attach_byptr(&c[0]->ob, loose), VN_ERR_NONE);
    EXPECT_NE(object_attach_byptr(nullptr, server), VN_ERR_NONE);
    EXPECT_EQ(object_register(gensym("nobox"), gensym("srv"), loose), nullptr);  // taken
    EXPECT_EQ(object_findregistered(gensym("nobox"), gensym("srv")), server);
    EXPECT_EQ(object_registeredname(loose), nullptr);
    EXPECT_EQ(object_notify(loose, gensym("ping"), nullptr), VN_ERR_NONE);  // no clients: no one
    object_free(loose);
    EXPECT_EQ(object_detach_byptr(&c[0]->ob, server), VN_ERR_NONE);
    // The first detach removed the only attachment, so a second one has nothing to remove and must
    // report an error.
    EXPECT_NE(object_detach_byptr(&c[0]->ob, server), VN_ERR_NONE);
}

TEST_F(Registry, AttributeChangesNotifyWithTheName) {
    // The watched class reuses the layout of client, so the offset of id is valid in its objects.
    vn_object *attr = attr_offset_new("id", gensym("long"), 0, nullptr, nullptr, offsetof(client, id));
    vn_class *k = vorn::class_make("watched", nullptr, nullptr, sizeof(client));
    ASSERT_EQ(class_addattr(k, attr), VN_ERR_NONE);
    vn_object *w = object_alloc(k);
    ASSERT_NE(object_register(gensym("nobox"), gensym("w"), w), nullptr);
    ASSERT_EQ(object_attach_byptr(&c[0]->ob, w), VN_ERR_NONE);
    EXPECT_EQ(object_attr_setlong(w, gensym("id"), 5), VN_ERR_NONE);
    EXPECT_EQ(object_attr_touch(w, gensym("id")), VN_ERR_NONE);
    EXPECT_EQ(object_attr_touch(w, gensym("nope")), VN_ERR_NOT_FOUND);
    // The set and the touch each send one message; the touch of the unknown "nope" sends none,
    // which makes two entries.
    EXPECT_EQ(g_got, (std::vector<std::string>{"1:attr_modified:w:id", "1:attr_modified:w:id"}));
    object_free(w);
}

}  // namespace
