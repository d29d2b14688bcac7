/*
 * Wires a namespace's client events to membership checks, room joins and relays. Construction
 * registers the handlers, and admission records the person's name and conversation rooms on the
 * socket. A subscribe or typing event takes a short path when the socket already sits in the
 * conversation's room. Otherwise, and for call signals that parse, a coroutine asks the stores on
 * the blocking pool and then answers, relays or silently drops. The handlers and coroutines use
 * the channel through `this`, so it has to outlive them.
 */
#include "realtime/korvel_channel.h"

#include <spdlog/spdlog.h>

#include <boost/asio/co_spawn.hpp>

#include "api/user_json.h"
#include "http/error_texts.h"
#include "realtime/korvel_payloads.h"

namespace korvel::realtime {
namespace {

namespace asio = boost::asio;

// Answers both an id that does not read and a conversation the person is not in, so the client
// cannot tell the two apart.
constexpr const char* kNotAMember = "Conversa não encontrada.";

// A coroutine that ends normally hands over a null pointer, hence the early return. Rethrowing is
// how the message is got out of an exception_ptr.
void log_failure(std::exception_ptr failure) {
    if (!failure) return;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        spdlog::warn("realtime event handling failed: {}", error.what());
    }
}

// Ids go out as decimal text, the form `parse_id` reads: conversation 42 becomes "42".
Json typing_payload(std::int64_t conversation_id, std::int64_t user_id, const std::string& name) {
    return {
        {"channelId", std::to_string(conversation_id)}, {"userId", std::to_string(user_id)}, {"name", name}};
}

// Works on its own copy, so the caller's list keeps its content and can still serve as the list of
// receivers.
std::vector<std::int64_t> with(std::vector<std::int64_t> ids, std::int64_t id) {
    ids.push_back(id);
    return ids;
}

}  // namespace

// `executor_` is declared before `presence_`, so it takes its copy before the parameter is moved
// from. The handlers are installed in the body, once every member they reach is built.
KorvelChannel::KorvelChannel(Namespace& nsp, KorvelEvents& events, KorvelServices services,
                             asio::any_io_executor executor)
    : events_(events),
      services_(services),
      executor_(executor),
      presence_(services.presence, events, services.pool, std::move(executor)) {
    install(nsp);
}

// `work` is a callable that starts a member coroutine. Those coroutines take the socket and data
// by value, which keeps them alive across suspensions after the event handler has returned.
template <class Work>
void KorvelChannel::spawn(Work work) {
    asio::co_spawn(executor_, std::move(work), [](std::exception_ptr failure) { log_failure(failure); });
}

void KorvelChannel::install(Namespace& nsp) {
    // Checks run in the order they were registered, and `admit` dereferences the user id, so the
    // check that sets it must already be on the namespace.
    nsp.use([this](Socket& socket) { return admit(socket); });
    nsp.on_connection([this](Socket& socket) { presence_.opened(*socket.user_id()); });
    nsp.on_disconnect([this](Socket& socket, std::string_view) {
        if (const auto user_id = socket.user_id()) presence_.closed(*user_id);
    });

    nsp.on("korvel:subscribe", [this](Socket& socket, Json args, Ack ack) {
        auto conversation = parse_id_argument(args);
        if (!conversation) {
            if (ack) ack(Json::array({{{"error", kNotAMember}}}));
            return;
        }
        // Being in the room already stands for membership, so a repeated subscribe is confirmed
        // without touching the pool.
        if (socket.in_room(conversation_room(*conversation))) {
            if (ack) ack(Json::array({{{"ok", true}}}));
            return;
        }
        spawn([this, socket = socket.shared_from_this(), id = *conversation, ack = std::move(ack)] {
            return subscribe(socket, id, ack);
        });
    });
    nsp.on("korvel:typing", [this](Socket& socket, Json args, Ack) {
        auto conversation = parse_id_argument(args);
        if (!conversation) return;
        // The short path uses the name stored at admission, while `relay_typing` reads it from the
        // account again. Both leave the sender's own socket out.
        if (socket.in_room(conversation_room(*conversation))) {
            events_.to_conversation(*conversation, "korvel:typing",
                                    typing_payload(*conversation, *socket.user_id(), socket.user_name()),
                                    &socket);
            return;
        }
        spawn([this, socket = socket.shared_from_this(), id = *conversation] {
            return relay_typing(socket, id);
        });
    });

    nsp.on("korvel:call:ring", [this](Socket& socket, Json args, Ack) {
        auto ring = parse_call_ring(args);
        // The room is checked before anything is spawned, so a ring for a foreign address costs no
        // lookup and gets no answer.
        if (!ring || !services_.is_call_room(ring->codigo, ring->base)) return;
        // Built before `*ring` is moved into the lambda below; the other way round, `type`,
        // `codigo` and `base` would be read from moved-from strings.
        Json payload = {{"channelId", std::to_string(ring->channel_id)},
                        {"type", ring->type},
                        {"codigo", ring->codigo},
                        {"base", ring->base}};
        spawn([this, socket = socket.shared_from_this(), call = std::move(*ring),
               payload = std::move(payload)] {
            return relay_call(socket, call.channel_id, call.to_user_ids, "korvel:call:ring", payload, true);
        });
    });
    nsp.on("korvel:call:cancel", [this](Socket& socket, Json args, Ack) {
        auto cancel = parse_call_cancel(args);
        if (!cancel) return;
        spawn([this, socket = socket.shared_from_this(), call = std::move(*cancel)] {
            return relay_call(socket, call.channel_id, call.to_user_ids, "korvel:call:cancelled",
                              Json{{"channelId", std::to_string(call.channel_id)}}, false);
        });
    });
    // Accept and decline differ only in their event names: "korvel:call:decline" from the callee
    // reaches the caller as "korvel:call:declined".
    for (const auto& [asked, answered] : {std::pair{"korvel:call:decline", "korvel:call:declined"},
                                          std::pair{"korvel:call:accept", "korvel:call:accepted"}}) {
        nsp.on(asked, [this, answered = std::string(answered)](Socket& socket, Json args, Ack) {
            auto answer = parse_call_answer(args);
            if (!answer) return;
            spawn([this, socket = socket.shared_from_this(), reply = *answer, answered] {
                return relay_call(socket, reply.channel_id, {reply.to_user_id}, answered,
                                  Json{{"channelId", std::to_string(reply.channel_id)}}, false);
            });
        });
    }
}

// Runs while the socket is still being admitted, so the joins are only noted on it and take effect
// when the namespace adds it. Name and conversations come from a single pool job.
asio::awaitable<std::optional<Json>> KorvelChannel::admit(Socket& socket) {
    struct Found {
        std::optional<std::string> name;
        std::vector<std::int64_t> conversations;
    };
    const auto user_id = *socket.user_id();
    auto find = [this, user_id] {
        auto profile = services_.accounts.find_user(user_id);
        // A missing account leaves `name` empty, which is refused below with the same text as an
        // expired session.
        if (!profile) return Found{};
        return Found{api::full_name(*profile), services_.conversations.conversation_ids_of(user_id)};
    };
    auto found = co_await services_.pool.run(find);
    if (!found.name) co_return Json{{"message", http::texts::kSessionExpired}};
    socket.set_user_name(std::move(*found.name));
    for (const auto id : found.conversations) socket.join(conversation_room(id));
    co_return std::nullopt;
}

// The socket may close during the lookup. The shared reference keeps the object valid, and joining
// a socket that is gone does nothing.
asio::awaitable<void> KorvelChannel::subscribe(SocketRef socket, std::int64_t conversation_id, Ack ack) {
    const auto user_id = *socket->user_id();
    auto check = [this, conversation_id, user_id] {
        return services_.conversations.are_members(conversation_id, {user_id});
    };
    const bool member = co_await services_.pool.run(check);
    // Joined before the answer goes out, so a client that reads "ok" is already in the room.
    if (member) socket->join(conversation_room(conversation_id));
    if (!ack) co_return;
    ack(member ? Json::array({{{"ok", true}}}) : Json::array({{{"error", kNotAMember}}}));
}

// Does not join the room, so until the client subscribes each typing signal from outside it costs
// another lookup.
asio::awaitable<void> KorvelChannel::relay_typing(SocketRef socket, std::int64_t conversation_id) {
    const auto user_id = *socket->user_id();
    auto name = co_await name_if_members(conversation_id, user_id, {});
    if (!name) co_return;
    events_.to_conversation(conversation_id, "korvel:typing", typing_payload(conversation_id, user_id, *name),
                            socket.get());
}

asio::awaitable<void> KorvelChannel::relay_call(SocketRef socket, std::int64_t conversation_id,
                                                std::vector<std::int64_t> targets, std::string event,
                                                Json payload, bool from_sender) {
    const auto user_id = *socket->user_id();
    // `targets` is passed as a copy because it is needed again as the list of receivers.
    auto name = co_await name_if_members(conversation_id, user_id, targets);
    if (!name) co_return;
    if (from_sender) {
        payload["fromUserId"] = std::to_string(user_id);
        payload["fromName"] = *name;
    }
    events_.to_users(targets, event, std::move(payload));
}

// Empty both when someone is not a member and when the sender has no account; the callers then
// send nothing.
asio::awaitable<std::optional<std::string>> KorvelChannel::name_if_members(std::int64_t conversation_id,
                                                                           std::int64_t sender,
                                                                           std::vector<std::int64_t> others) {
    auto lookup = [this, conversation_id, sender, &others]() -> std::optional<std::string> {
        // For others {7, 9} and sender 4 this asks about {7, 9, 4}; for a typing signal, with no
        // others, about {4} alone. Membership comes first, so the account is not read for
        // outsiders.
        if (!services_.conversations.are_members(conversation_id, with(others, sender))) return std::nullopt;
        auto profile = services_.accounts.find_user(sender);
        if (!profile) return std::nullopt;
        return api::full_name(*profile);
    };
    co_return co_await services_.pool.run(lookup);
}

}  // namespace korvel::realtime
