#include "modules/preferences/install.h"

#include "modules/preferences/preferences_store.h"
#include "util/clock.h"

namespace korvel::preferences {
namespace {

namespace asio = boost::asio;

// Sections, assignments and hidden lists of a very busy person stay far below this.
constexpr std::size_t kDocumentLimit = 256 * 1024;
constexpr std::string_view kNotAnObject = "As preferências devem ser um objeto JSON.";

void add_routes(http::Router& router, PreferencesStore& store) {
    router.add({"GET", "/api/korvel/preferences", http::Access::signed_in(),
                [&store](http::RequestContext& context) -> asio::awaitable<http::Response> {
                    auto load = [&store, id = context.user->id] { return store.document_of(id); };
                    const auto document = co_await context.blocking(load);
                    http::Response response = http::json_response(200, nlohmann::json::object());
                    // Kept as it was written, members the service does not know included.
                    if (document) response.body = *document;
                    co_return response;
                }});
    router.add({"POST", "/api/korvel/preferences", http::Access::signed_in(),
                [&store](http::RequestContext& context) -> asio::awaitable<http::Response> {
                    if (!context.body.is_object()) co_return http::error_response(400, kNotAnObject);
                    auto save = [&store, id = context.user->id,
                                 document = context.body.dump(-1, ' ', false,
                                                              nlohmann::json::error_handler_t::replace)] {
                        store.save(id, document, now_ms());
                        return true;
                    };
                    co_await context.blocking(save);
                    co_return http::empty_response(204);
                },
                kDocumentLimit});
}

}  // namespace

void install(ModuleContext& context) {
    auto store = std::make_shared<PreferencesStore>(context.database);
    add_routes(context.router, *store);
    context.keep.push_back(std::move(store));
}

}  // namespace korvel::preferences
