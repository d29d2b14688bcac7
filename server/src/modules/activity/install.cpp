/*
 * Connects the activity feed to the rest of the server. Other modules record through the
 * ActivityFeed interface, which stores the record and then sends it to the person's sockets, while
 * two routes let that person list the feed and mark it read. Both paths use one store and one JSON
 * form, so a live record looks the same as a listed one.
 */
#include "modules/activity/install.h"

#include "http/pool_handlers.h"
#include "modules/activity/activity_store.h"
#include "modules/channel/korvel_events.h"
#include "util/clock.h"

namespace korvel::activity {
namespace {

nlohmann::json activity_json(const Activity& activity) {
    nlohmann::json json{{"id", std::to_string(activity.id)},
                        {"kind", activity.kind},
                        {"summary", activity.summary},
                        {"ts", activity.ts},
                        {"read", activity.read}};
    // Actor and channel are left out when unset. Ids are sent as text, like the record's own id.
    if (activity.actor_id) json["actorId"] = std::to_string(*activity.actor_id);
    if (activity.channel_id) json["channelId"] = std::to_string(*activity.channel_id);
    return json;
}

// Keeps each record and tells the person's sockets about it at once.
class LiveActivityFeed final : public ActivityFeed {
  public:
    LiveActivityFeed(ActivityStore& store, channel::KorvelEvents& events) : store_(store), events_(events) {}

    void record(const NewActivity& activity) override {
        // Storing comes first because the event needs the id the database assigns, and if storing
        // throws, no event is sent.
        const auto kept = store_.add(activity, now_ms());
        events_.to_users({activity.user_id}, "korvel:activity", activity_json(kept));
    }

  private:
    ActivityStore& store_;
    channel::KorvelEvents& events_;
};

// The order of the members matters: `feed` keeps a reference to `store`, so `store` must be built
// first and destroyed last.
struct ActivityModule {
    explicit ActivityModule(ModuleContext& context)
        : store(context.database), feed(store, context.services.need<channel::KorvelEvents>()) {}

    ActivityStore store;
    LiveActivityFeed feed;
};

void add_routes(http::Router& router, ActivityStore& store) {
    router.add({"GET", "/api/korvel/activity", http::Access::signed_in(),
                http::on_pool([&store](http::RequestContext& context) {
                    auto list = nlohmann::json::array();
                    for (const auto& activity : store.feed_of(context.user->id))
                        list.push_back(activity_json(activity));
                    return http::json_response(200, list);
                })});
    router.add({"POST", "/api/korvel/activity/read-all", http::Access::signed_in(),
                http::on_pool([&store](http::RequestContext& context) {
                    // The user id comes from the session, so a request can only touch its own
                    // feed.
                    store.mark_all_read(context.user->id);
                    return http::empty_response(204);
                })});
}

}  // namespace

void install(ModuleContext& context) {
    // The routes and the provided feed refer to objects inside the module, so it lives on the
    // heap, where its address stays the same.
    auto module = std::make_shared<ActivityModule>(context);
    add_routes(context.router, module->store);
    context.services.provide<ActivityFeed>(module->feed);
    // Keeps the module alive after this function returns. It must come last, since `module` is
    // empty once moved.
    context.keep.push_back(std::move(module));
}

}  // namespace korvel::activity
