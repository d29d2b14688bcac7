/*
 * Takes a signed-in person's chosen presence and status line. PresenceBody checks the JSON, the
 * store records the choice, and only then is the broadcast told, which shows and announces it in a
 * batch of its own. The handler itself sends nothing to other people.
 */
#include "modules/presence/presence_routes.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "http/error_texts.h"
#include "http/json_body.h"
#include "http/pool_handlers.h"

namespace korvel::presence {
namespace {

constexpr std::array<std::string_view, 5> kStatuses{"available", "busy", "dnd", "away", "offline"};
constexpr std::size_t kMaxStatusText = 200;
constexpr std::string_view kBadStatus = "Status inválido.";
constexpr std::string_view kStatusTooLong = "A mensagem de status deve ter no máximo 200 caracteres.";

struct PresenceBody {
    std::string status;
    // Unset when the body gives none, and the store then keeps the current line.
    std::optional<std::string> status_text;

    static PresenceBody read(http::BodyReader& body, const nlohmann::json&) {
        PresenceBody choice{body.text("status", kBadStatus), body.optional_text("statusText")};
        if (std::find(kStatuses.begin(), kStatuses.end(), choice.status) == kStatuses.end()) {
            body.fail(std::string(kBadStatus));
        }
        if (choice.status_text && choice.status_text->size() > kMaxStatusText) {
            body.fail(std::string(kStatusTooLong));
        }
        return choice;
    }
};

}  // namespace

void add_presence_routes(http::Router& router, PresenceStore& store, PresenceBroadcast& broadcast) {
    router.add({"POST", "/api/korvel/presence", http::Access::signed_in(),
                http::on_pool_with<PresenceBody>(
                    [&store, &broadcast](http::RequestContext& context, const PresenceBody& body) {
                        const auto id = context.user->id;
                        // False means that no person has this id any more although the session
                        // names them, hence 401 and not 404.
                        if (!store.choose(id, body.status, body.status_text))
                            return http::error_response(401, http::texts::kSessionExpired);
                        // Only after the choice is stored: the batch reads it back from the store,
                        // so one marked earlier could still show the old choice.
                        broadcast.chosen(id);
                        return http::empty_response(204);
                    })});
}

}  // namespace korvel::presence
