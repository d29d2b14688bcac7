/*
 * Puts presence together: a store, a registry that tells who is connected, and the broadcast that
 * uses both to announce changes, with the routes on top. The settings choose the registry: the
 * shared one when Redis is configured, otherwise the one that knows only this node's sockets.
 */
#include "modules/presence/install.h"

#include "modules/channel/korvel_events.h"
#include "modules/presence/presence_broadcast.h"
#include "modules/presence/presence_routes.h"
#include "modules/presence/shared_connections.h"
#include "modules/presence/sql_presence_store.h"

#include <optional>

namespace korvel::presence {
namespace {

struct Presence {
    explicit Presence(ModuleContext& context)
        : store(context.database),
          broadcast(context.channel(), store, registry_for(context),
                    context.services.need<channel::KorvelEvents>(), context.pool, context.executor) {}
    // The shared registry goes first: its thread calls into the broadcast.
    ~Presence() { shared.reset(); }
    // The shared registry's callback captures this, so a copied object would still have it call
    // into the original.
    Presence(const Presence&) = delete;
    Presence& operator=(const Presence&) = delete;

    // With Redis, the nodes share who is connected; alone, this node's own sockets tell.
    ConnectionRegistry& registry_for(const ModuleContext& context) {
        if (!context.settings.redis) return single_node;
        redis.emplace(context.settings.redis->host, context.settings.redis->port);
        shared.emplace(*redis, context.settings.node_lease, [this] { return broadcast.here(); });
        return *shared;
    }

    SqlPresenceStore store;
    SingleNodeRegistry single_node;
    std::optional<storage::RedisClient> redis;
    std::optional<SharedConnections> shared;
    // Declared last on purpose: its initialiser calls registry_for, which fills redis and shared,
    // and those members must be constructed by then.
    PresenceBroadcast broadcast;
};

}  // namespace

void install(ModuleContext& context) {
    auto presence = std::make_shared<Presence>(context);
    add_presence_routes(context.router, presence->store, presence->broadcast);
    // Moving the pointer leaves the object where it is, so references taken to its members stay
    // valid.
    context.keep.push_back(std::move(presence));
}

}  // namespace korvel::presence
