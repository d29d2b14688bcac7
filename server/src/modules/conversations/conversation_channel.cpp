#include "modules/conversations/conversation_channel.h"

#include "http/error_texts.h"
#include "modules/accounts/user_json.h"
#include "modules/channel/payloads.h"
#include "util/spawn.h"

namespace korvel::conversations {
namespace {

namespace asio = boost::asio;
using channel::conversation_room;
using realtime::Ack;
using realtime::Json;
using realtime::Socket;

constexpr const char* kNotAMember = "Conversa não encontrada.";

Json typing_payload(std::int64_t conversation_id, std::int64_t user_id, const std::string& name) {
    return {
        {"channelId", std::to_string(conversation_id)}, {"userId", std::to_string(user_id)}, {"name", name}};
}

}  // namespace

ConversationChannel::ConversationChannel(realtime::Namespace& nsp, channel::KorvelEvents& events,
                                         ConversationStore& conversations, accounts::AccountStore& accounts,
                                         BlockingPool& pool, asio::any_io_executor executor)
    : events_(events),
      conversations_(conversations),
      accounts_(accounts),
      pool_(pool),
      executor_(std::move(executor)) {
    nsp.use([this](Socket& socket) { return admit(socket); });

    nsp.on("korvel:subscribe", [this](Socket& socket, Json args, Ack ack) {
        auto conversation = channel::parse_id_argument(args);
        if (!conversation) {
            if (ack) ack(Json::array({{{"error", kNotAMember}}}));
            return;
        }
        if (socket.in_room(conversation_room(*conversation))) {
            if (ack) ack(Json::array({{{"ok", true}}}));
            return;
        }
        spawn_logged(executor_, subscribe(socket.shared_from_this(), *conversation, std::move(ack)));
    });
    nsp.on("korvel:typing", [this](Socket& socket, Json args, Ack) {
        auto conversation = channel::parse_id_argument(args);
        if (!conversation) return;
        if (socket.in_room(conversation_room(*conversation))) {
            events_.to_conversation(*conversation, "korvel:typing",
                                    typing_payload(*conversation, *socket.user_id(), socket.user_name()),
                                    &socket);
            return;
        }
        spawn_logged(executor_, relay_typing(socket.shared_from_this(), *conversation));
    });
}

asio::awaitable<std::optional<Json>> ConversationChannel::admit(Socket& socket) {
    struct Found {
        std::optional<std::string> name;
        std::vector<std::int64_t> conversations;
    };
    const auto user_id = *socket.user_id();
    auto find = [this, user_id] {
        auto name = accounts::display_name(accounts_, user_id);
        if (!name) return Found{};
        return Found{std::move(name), conversations_.conversation_ids_of(user_id)};
    };
    auto found = co_await pool_.run(find);
    if (!found.name) co_return Json{{"message", http::texts::kSessionExpired}};
    socket.set_user_name(std::move(*found.name));
    for (const auto id : found.conversations) socket.join(conversation_room(id));
    co_return std::nullopt;
}

asio::awaitable<void> ConversationChannel::subscribe(SocketRef socket, std::int64_t conversation_id,
                                                     Ack ack) {
    const auto user_id = *socket->user_id();
    auto check = [this, conversation_id, user_id] {
        return conversations_.are_members(conversation_id, {user_id});
    };
    bool member = co_await pool_.run(check);
    if (member) {
        const auto room = conversation_room(conversation_id);
        socket->join(room);
        // A removal between the check and the join took its sockets out of the room before this one sat
        // down: looked up again once seated, a membership ended meanwhile takes it out too.
        member = co_await pool_.run(check);
        if (!member) socket->leave(room);
    }
    if (!ack) co_return;
    ack(member ? Json::array({{{"ok", true}}}) : Json::array({{{"error", kNotAMember}}}));
}

asio::awaitable<void> ConversationChannel::relay_typing(SocketRef socket, std::int64_t conversation_id) {
    const auto user_id = *socket->user_id();
    auto lookup = [this, conversation_id, user_id]() -> std::optional<std::string> {
        if (!conversations_.are_members(conversation_id, {user_id})) return std::nullopt;
        return accounts::display_name(accounts_, user_id);
    };
    auto name = co_await pool_.run(lookup);
    if (!name) co_return;
    events_.to_conversation(conversation_id, "korvel:typing", typing_payload(conversation_id, user_id, *name),
                            socket.get());
}

}  // namespace korvel::conversations
