/*
 * Compares what the service really routes and listens to with its JSON catalogue and lists every
 * difference as a sentence. Routes and socket events are handled alike: the catalogue is read into
 * a map, each live item is looked up and taken out, and what remains is in the catalogue only.
 * Entries not marked as offered may remain without being reported. require_catalogue turns a
 * non-empty list into an exception.
 */
#include "app/api_catalogue.h"

#include <map>
#include <stdexcept>

namespace korvel::app {
namespace {

using Json = nlohmann::json;

constexpr std::string_view kOffered = "offered";

// What must agree between a route and its entry, keyed by "METHOD pattern".
struct Declared {
    // In the form that access_name() gives, since the two are compared as text.
    std::string access;
    std::string guard;  // empty: none
};

// A missing member or one that is not a string reads as empty, so a faulty entry ends up as a
// reported difference instead of an exception.
std::string text_or_empty(const Json& entry, const char* member) {
    const auto found = entry.find(member);
    return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// An entry without a status therefore counts as not offered.
bool is_offered(const Json& entry) { return text_or_empty(entry, "status") == kOffered; }

std::string describe(const Declared& declared) {
    return "access " + declared.access + ", guard " + (declared.guard.empty() ? "none" : declared.guard);
}

void compare_routes(const Json& catalogue, const http::Router& router,
                    std::vector<std::string>& differences) {
    std::map<std::string, Declared> catalogued;
    // Kept apart from catalogued because entries are erased from that map, while this one is still
    // asked afterwards.
    std::map<std::string, bool> offered;
    for (const auto& entry : catalogue.value("routes", Json::array())) {
        const auto key = text_or_empty(entry, "method") + " " + text_or_empty(entry, "pattern");
        catalogued[key] = {text_or_empty(entry, "access"), text_or_empty(entry, "guard")};
        offered[key] = is_offered(entry);
    }
    for (const auto& route : router.routes()) {
        const auto key = route.method + " " + route.pattern;
        const Declared routed{access_name(route.access), route.access.guard ? route.access.guard->name : ""};
        const auto found = catalogued.find(key);
        if (found == catalogued.end()) {
            differences.push_back("route " + key + " is routed but not in the catalogue");
            continue;
        }
        // No continue here: a route that is not offered has its access and guard compared too, so
        // it can add two differences.
        if (!offered[key]) differences.push_back("route " + key + " is routed but catalogued as not offered");
        if (found->second.access != routed.access || found->second.guard != routed.guard)
            differences.push_back("route " + key + " has " + describe(routed) + " but the catalogue says " +
                                  describe(found->second));
        // Taking out the match leaves only entries without a route for the loop below. A second
        // route with the same key would no longer find its entry and be reported as not in the
        // catalogue.
        catalogued.erase(found);
    }
    for (const auto& [key, declared] : catalogued) {
        if (offered[key]) differences.push_back("route " + key + " is in the catalogue but not routed");
    }
}

void compare_taken_events(const Json& catalogue, realtime::SocketServer& sockets,
                          std::vector<std::string>& differences) {
    std::map<std::string, bool> catalogued;  // "namespace event" -> offered
    for (const auto& entry : catalogue.value("events", Json::array())) {
        // Only events that clients send to the service can be matched with handlers, so the other
        // direction is left out.
        if (text_or_empty(entry, "direction") != "to-service") continue;
        catalogued[text_or_empty(entry, "namespace") + " " + text_or_empty(entry, "name")] =
            is_offered(entry);
    }
    for (const auto& name : sockets.names()) {
        for (const auto& event : sockets.of(name).events()) {
            const auto key = name + " " + event;
            const auto found = catalogued.find(key);
            // An event missing from the catalogue and one listed as not offered get the same
            // message.
            if (found == catalogued.end() || !found->second)
                differences.push_back("event " + key + " is taken but not offered in the catalogue");
            if (found != catalogued.end()) catalogued.erase(found);
        }
    }
    for (const auto& [key, offered] : catalogued) {
        if (offered) differences.push_back("event " + key + " is in the catalogue but nothing takes it");
    }
}

}  // namespace

// These words are what the catalogue has to contain: a permission named "x" must be written
// "permission:x", and a capability route "address". The return after the switch covers a value
// outside the enum.
std::string access_name(const http::Access& access) {
    switch (access.kind) {
        case http::Access::Kind::Public:
            return "public";
        case http::Access::Kind::Session:
            return "session";
        case http::Access::Kind::Permission:
            return "permission:" + access.permission;
        case http::Access::Kind::Capability:
            return "address";
    }
    return "unknown";
}

// An empty list means agreement. Route differences come before event differences.
std::vector<std::string> catalogue_differences(const Json& catalogue, const http::Router& router,
                                               realtime::SocketServer& sockets) {
    std::vector<std::string> differences;
    compare_routes(catalogue, router, differences);
    compare_taken_events(catalogue, sockets, differences);
    return differences;
}

void require_catalogue(const http::Router& router, realtime::SocketServer& sockets) {
    // Parsing throws by itself on malformed JSON, so a broken catalogue does not pass as an empty
    // one.
    const auto differences = catalogue_differences(Json::parse(api_catalogue()), router, sockets);
    if (differences.empty()) return;
    // All differences go into one message, one per line, so they can be put right together.
    std::string message = "the service differs from its route catalogue (server/api/catalogue.json):";
    for (const auto& difference : differences) message += "\n  " + difference;
    throw std::runtime_error(message);
}

}  // namespace korvel::app
