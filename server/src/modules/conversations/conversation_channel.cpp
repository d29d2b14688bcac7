/*
 * Seats sockets in the rooms of their person's conversations and passes on typing notices.
 * Admission reads the display name and the conversation ids on the blocking pool, then gives the
 * socket its name and rooms, which the later events rely on. Both events pass the same membership
 * guard first: a seated socket is accepted from its rooms, and any other needs a database lookup.
 */
#include "modules/conversations/conversation_channel.h"

#include "http/error_texts.h"
#include "modules/accounts/user_json.h"
#include "modules/channel/payloads.h"
#include "realtime/event_routes.h"

namespace korvel::conversations {
namespace {

namespace asio = boost::asio;
using channel::conversation_room;
using realtime::Json;
using realtime::Socket;

constexpr const char* kNotAMember = "Conversa não encontrada.";

// Ids travel as strings because a JavaScript number holds integers exactly only up to 2^53.
Json typing_payload(std::int64_t conversation_id, std::int64_t user_id, const std::string& name) {
    return {
        {"channelId", std::to_string(conversation_id)}, {"userId", std::to_string(user_id)}, {"name", name}};
}

// The conversation an event names: its first argument, an id.
struct NamedConversation {
    std::int64_t id;

    static std::optional<NamedConversation> parse(const Json& args) {
        const auto id = channel::parse_id_argument(args);
        if (!id) return std::nullopt;
        return NamedConversation{*id};
    }
};

// A member of the conversation the event names. A socket's rooms stand for its person's memberships, so one
// seated in the conversation's room needs no lookup.
realtime::EventGuard<NamedConversation> named_conversation_member(ConversationStore& conversations) {
    return {
        "conversation_member(payload)",
        [](const Socket& socket, const NamedConversation& named) {
            return socket.in_room(conversation_room(named.id));
        },
        [&conversations](std::int64_t user_id, const NamedConversation& named) -> std::optional<std::string> {
            // An empty result lets the event through; a text is the reason for refusing it.
            if (conversations.are_members(named.id, {user_id})) return std::nullopt;
            return kNotAMember;
        }};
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
    const realtime::EventRuntime runtime{pool_, executor_};
    realtime::add_event<NamedConversation>(
        nsp, runtime,
        {"korvel:subscribe", kNotAMember, named_conversation_member(conversations_),
         [this](Socket& socket, const NamedConversation& named) { return subscribe(socket, named.id); }});
    realtime::add_event<NamedConversation>(
        nsp, runtime,
        {"korvel:typing", kNotAMember, named_conversation_member(conversations_),
         [this](Socket& socket, const NamedConversation& named) {
             // Passing the socket itself leaves it out, so the sender does not get its own notice
             // back.
             events_.to_conversation(named.id, "korvel:typing",
                                     typing_payload(named.id, *socket.user_id(), socket.user_name()),
                                     &socket);
             return Json();
         }});
}

// An empty result admits the socket and a JSON object refuses it. The user id is read without a
// test, so the session check must have run before this.
asio::awaitable<std::optional<Json>> ConversationChannel::admit(Socket& socket) {
    struct Found {
        std::optional<std::string> name;
        std::vector<std::int64_t> conversations;
    };
    const auto user_id = *socket.user_id();
    auto find = [this, user_id] {
        // Without a display name the conversations are not read, and the socket is refused as if
        // its session had expired.
        auto name = accounts::display_name(accounts_, user_id);
        if (!name) return Found{};
        return Found{std::move(name), conversations_.conversation_ids_of(user_id)};
    };
    // The pool thread only reads the stores; the socket is changed after the await, back in the
    // coroutine.
    auto found = co_await pool_.run(find);
    if (!found.name) co_return Json{{"message", http::texts::kSessionExpired}};
    socket.set_user_name(std::move(*found.name));
    for (const auto id : found.conversations) socket.join(conversation_room(id));
    co_return std::nullopt;
}

Json ConversationChannel::subscribe(Socket& socket, std::int64_t conversation_id) {
    const auto room = conversation_room(conversation_id);
    if (socket.in_room(room)) return {{"ok", true}};
    // Joining comes before the second lookup on purpose: a removal after the join finds this
    // socket in the room and takes it out, and an earlier one shows in the lookup. Checking first
    // would leave a gap between the two.
    socket.join(room);
    // A removal between the guard's check and the join took its sockets out of the room before this one sat
    // down: looked up again once seated, a membership ended meanwhile takes it out too.
    if (conversations_.are_members(conversation_id, {*socket.user_id()})) return {{"ok", true}};
    socket.leave(room);
    return {{"error", kNotAMember}};
}

}  // namespace korvel::conversations
