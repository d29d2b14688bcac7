/*
 * Serves each signed-in person's preferences as one JSON object: GET returns the stored text and
 * POST replaces it whole. Both handlers run on the pool and share one PreferencesStore, and the
 * row is chosen by the signed-in user's id, not by anything in the request body.
 */
#include "modules/preferences/install.h"

#include "http/pool_handlers.h"
#include "modules/preferences/preferences_store.h"
#include "util/clock.h"

namespace korvel::preferences {
namespace {

// Sections, assignments and hidden lists of a very busy person stay far below this.
constexpr std::size_t kDocumentLimit = 256 * 1024;
constexpr std::string_view kNotAnObject = "As preferências devem ser um objeto JSON.";

void add_routes(http::Router& router, PreferencesStore& store) {
    router.add({"GET", "/api/korvel/preferences", http::Access::signed_in(),
                http::on_pool([&store](http::RequestContext& context) {
                    const auto document = store.document_of(context.user->id);
                    // Built from an empty object so that the answer has the status and form of a
                    // JSON response; someone with nothing stored gets {}.
                    http::Response response = http::json_response(200, nlohmann::json::object());
                    // Kept as it was written, members the service does not know included.
                    if (document) response.body = *document;
                    return response;
                })});
    router.add({"POST", "/api/korvel/preferences", http::Access::signed_in(),
                http::on_pool([&store](http::RequestContext& context) {
                    if (!context.body.is_object()) return http::error_response(400, kNotAnObject);
                    // By default dump throws on invalid UTF-8; replace writes the replacement
                    // character instead. The -1 gives compact text without line breaks.
                    store.save(context.user->id,
                               context.body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                               now_ms());
                    return http::empty_response(204);
                }),
                kDocumentLimit});
}

}  // namespace

void install(ModuleContext& context) {
    auto store = std::make_shared<PreferencesStore>(context.database);
    add_routes(context.router, *store);
    // The routes hold a reference to the store, so it has to live on after this call.
    context.keep.push_back(std::move(store));
}

}  // namespace korvel::preferences
