// registry.cpp: objects registered by name in a namespace, attachments and notification.
#include "vorn/runtime/internal.h"

#include <algorithm>
#include <map>

namespace vorn {
namespace {

// Keys compare by symbol address, so a name is found only through the same vn_symbol pointers it
// was registered with.
std::map<std::pair<vn_symbol *, vn_symbol *>, vn_object *> &registry() {
    static auto *m = new std::map<std::pair<vn_symbol *, vn_symbol *>, vn_object *>;
    return *m;
}
uint64_t g_attach_serial = 0;

// A non-null reg_name means registered. The host's two fields repeat the map key, so they must
// change together with the map. The caller makes sure x is live.
void unregister(vn_object *x) {
    ObjHost *h = host_of(x);
    if (!h->reg_name) return;
    registry().erase({h->reg_ns, h->reg_name});
    h->reg_ns = h->reg_name = nullptr;
}

// An attachment is recorded on both hosts, and both records go together; one left behind would
// outlive the object it points to.
void detach(vn_object *client, vn_object *server) {
    ObjHost *ch = host_of(client), *sh = host_of(server);
    auto &cl = sh->clients;
    cl.erase(std::remove_if(cl.begin(), cl.end(), [&](const Attachment &a) { return a.client == client; }),
             cl.end());
    auto &sv = ch->servers;
    sv.erase(std::remove(sv.begin(), sv.end(), server), sv.end());
}

}  // namespace

void object_detach_clients(vn_object *x) {
    if (!object_is_live(x)) return;
    ObjHost *h = host_of(x);
    while (!h->clients.empty()) detach(h->clients.back().client, x);
}

// object_free calls this after notifying, while the host still exists. Each detach removes the
// last entry, so both loops end, and no other object's lists keep a pointer to x.
void registry_forget(vn_object *x) {
    ObjHost *h = host_of(x);
    while (!h->clients.empty()) detach(h->clients.back().client, x);
    while (!h->servers.empty()) detach(x, h->servers.back());
    unregister(x);
}

}  // namespace vorn

using namespace vorn;

extern "C" {

VN_EXPORT vn_object *object_register(vn_symbol *name_space, vn_symbol *name, vn_object *x) {
    if (!name_space || !name || !object_is_live(x)) return nullptr;
    auto &reg = registry();
    auto it = reg.find({name_space, name});
    // A taken name is refused before the old registration is touched, so an object that fails to
    // get a new name keeps its current one.
    if (it != reg.end()) return it->second == x ? x : nullptr;
    unregister(x);  // one registration per object: a new name replaces the old
    reg[{name_space, name}] = x;
    ObjHost *h = host_of(x);
    h->reg_ns = name_space;
    h->reg_name = name;
    return x;
}

// Attachments stay in place; later notifications carry the s_nothing symbol as sender name.
VN_EXPORT vn_err object_unregister(vn_object *x) {
    if (!object_is_live(x)) return VN_ERR_INVALID_PTR;
    if (!host_of(x)->reg_name) return VN_ERR_NOT_FOUND;
    unregister(x);
    return VN_ERR_NONE;
}

VN_EXPORT vn_object *object_findregistered(vn_symbol *name_space, vn_symbol *name) {
    auto it = registry().find({name_space, name});
    return it == registry().end() ? nullptr : it->second;
}

VN_EXPORT vn_symbol *object_registeredname(vn_object *x) {
    return object_is_live(x) ? host_of(x)->reg_name : nullptr;
}

VN_EXPORT vn_err object_attach_byptr(vn_object *client, vn_object *server) {
    if (!object_is_live(client) || !object_is_live(server)) return VN_ERR_INVALID_PTR;
    ObjHost *sh = host_of(server);
    // Only a registered server can be attached to, and not one already being freed, even from its
    // own freer or a notification handler.
    if (!sh->reg_name || sh->freeing) return VN_ERR_NOT_FOUND;
    for (auto &a : sh->clients)
        if (a.client == client) return VN_ERR_NONE;
    // Attaching twice returns above and keeps the first serial, so a client gets each notification
    // once.
    sh->clients.push_back({client, ++g_attach_serial});
    host_of(client)->servers.push_back(server);
    return VN_ERR_NONE;
}

VN_EXPORT vn_err object_detach_byptr(vn_object *client, vn_object *server) {
    if (!object_is_live(client) || !object_is_live(server)) return VN_ERR_INVALID_PTR;
    ObjHost *sh = host_of(server);
    bool found = std::any_of(sh->clients.begin(), sh->clients.end(),
                             [&](const Attachment &a) { return a.client == client; });
    if (!found) return VN_ERR_NOT_FOUND;
    detach(client, server);
    return VN_ERR_NONE;
}

VN_EXPORT vn_err object_notify(vn_object *server, vn_symbol *msg, void *data) {
    if (!object_is_live(server)) return VN_ERR_INVALID_PTR;
    ObjHost *sh = host_of(server);
    if (sh->clients.empty()) return VN_ERR_NONE;
    vn_symbol *sendername = sh->reg_name ? sh->reg_name : syms().s_nothing;
    vn_symbol *notify = syms().s_notify;
    // Deliver to the clients attached when the notification began; one that is detached or
    // freed meanwhile is skipped (its serial is no longer among the server's attachments).
    std::vector<Attachment> snapshot = sh->clients;
    for (const Attachment &a : snapshot) {
        // A handler may free the server, and its host with it, so liveness is tested and the
        // client list fetched again on each pass instead of using sh.
        if (!object_is_live(server)) break;
        auto &now = host_of(server)->clients;
        // Compares serials, not client pointers: a client with serial 7 that detaches and attaches
        // again as 12 during delivery is skipped, as is a new object at a freed client's address.
        bool still = std::any_of(now.begin(), now.end(),
                                 [&](const Attachment &b) { return b.serial == a.serial; });
        if (!still) continue;
        const Method *m = a.client->o_class->methods.find(notify);
        // The cast needs a method with the notify signature; clients without one of this kind are
        // passed over silently.
        if (m && m->kind == Kind::cant) reinterpret_cast<vn_notify_fn>(m->fn)(a.client, sendername, msg, server, data);
    }
    return VN_ERR_NONE;
}

}  // extern "C"
