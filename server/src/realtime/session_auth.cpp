/*
 * Registers a check that turns the connect token into a user id, stores it on the socket and joins
 * the personal room, or refuses with one text whatever the reason.
 */
#include "realtime/session_auth.h"

#include "http/error_texts.h"

namespace korvel::realtime {

std::string user_room(std::int64_t user_id) { return "user:" + std::to_string(user_id); }

void require_session(Namespace& nsp, accounts::SessionService& sessions, BlockingPool& pool) {
    nsp.use([&sessions, &pool](Socket& socket) -> boost::asio::awaitable<std::optional<Json>> {
        const Json refusal = {{"message", http::texts::kSessionExpired}};
        const auto& auth = socket.auth();
        auto token = auth.find("token");
        if (token == auth.end() || !token->is_string() || token->get_ref<const std::string&>().empty()) {
            co_return refusal;
        }
        // `token` points into the socket's own auth data, which the namespace clears only after
        // admission, so it stays valid while the pool works.
        auto resolve = [&sessions, &token] { return sessions.resolve(token->get_ref<const std::string&>()); };
        auto user_id = co_await pool.run(resolve);
        if (!user_id) co_return refusal;
        socket.set_user_id(*user_id);
        socket.join(user_room(*user_id));
        co_return std::nullopt;
    });
}

}  // namespace korvel::realtime
