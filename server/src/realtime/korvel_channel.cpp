#include "realtime/korvel_channel.h"

#include <spdlog/spdlog.h>

#include <boost/asio/co_spawn.hpp>

#include "api/user_json.h"
#include "realtime/korvel_payloads.h"

namespace korvel::realtime {
namespace {

namespace asio = boost::asio;

constexpr const char* kNotAMember = "Conversa não encontrada.";

void log_failure(std::exception_ptr failure) {
    if (!failure) return;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        spdlog::warn("realtime event handling failed: {}", error.what());
    }
}

std::vector<std::int64_t> with(std::vector<std::int64_t> ids, std::int64_t id) {
    ids.push_back(id);
    return ids;
}

}  // namespace

KorvelChannel::KorvelChannel(Namespace& nsp, KorvelEvents& events, KorvelServices services,
                             asio::any_io_executor executor)
    : events_(events), services_(services), executor_(std::move(executor)) {
    install(nsp);
}

template <class Work>
void KorvelChannel::spawn(Work work) {
    asio::co_spawn(executor_, std::move(work), [](std::exception_ptr failure) { log_failure(failure); });
}

void KorvelChannel::install(Namespace& nsp) {
    nsp.on_connection([this](Socket& socket) {
        const auto user_id = *socket.user_id();
        spawn([this, socket = socket.shared_from_this()] { return join_conversations(socket); });
        if (connections_.opened(user_id)) spawn([this, user_id] { return publish_presence(user_id); });
    });
    nsp.on_disconnect([this](Socket& socket, std::string_view) {
        const auto user_id = socket.user_id();
        if (user_id && connections_.closed(*user_id)) {
            spawn([this, user_id = *user_id] { return publish_presence(user_id); });
        }
    });

    nsp.on("korvel:subscribe", [this](Socket& socket, Json args, Ack ack) {
        auto conversation = parse_id_argument(args);
        if (!conversation) {
            if (ack) ack(Json::array({{{"error", kNotAMember}}}));
            return;
        }
        spawn([this, socket = socket.shared_from_this(), id = *conversation, ack = std::move(ack)] {
            return subscribe(socket, id, ack);
        });
    });
    nsp.on("korvel:typing", [this](Socket& socket, Json args, Ack) {
        auto conversation = parse_id_argument(args);
        if (!conversation) return;
        spawn([this, socket = socket.shared_from_this(), id = *conversation] {
            return relay_typing(socket, id);
        });
    });

    nsp.on("korvel:call:ring", [this](Socket& socket, Json args, Ack) {
        auto ring = parse_call_ring(args);
        if (!ring) return;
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

asio::awaitable<void> KorvelChannel::join_conversations(SocketRef socket) {
    const auto user_id = *socket->user_id();
    auto find = [this, user_id] { return services_.conversations.conversation_ids_of(user_id); };
    const auto ids = co_await services_.pool.run(find);
    for (const auto id : ids) socket->join(conversation_room(id));
}

asio::awaitable<void> KorvelChannel::subscribe(SocketRef socket, std::int64_t conversation_id, Ack ack) {
    const auto user_id = *socket->user_id();
    auto check = [this, conversation_id, user_id] {
        return services_.conversations.are_members(conversation_id, {user_id});
    };
    const bool member = co_await services_.pool.run(check);
    if (member) socket->join(conversation_room(conversation_id));
    if (!ack) co_return;
    ack(member ? Json::array({{{"ok", true}}}) : Json::array({{{"error", kNotAMember}}}));
}

asio::awaitable<void> KorvelChannel::relay_typing(SocketRef socket, std::int64_t conversation_id) {
    const auto user_id = *socket->user_id();
    auto name = co_await name_if_members(conversation_id, user_id, {});
    if (!name) co_return;
    events_.to_conversation(conversation_id, "korvel:typing",
                            {{"channelId", std::to_string(conversation_id)},
                             {"userId", std::to_string(user_id)},
                             {"name", *name}},
                            socket.get());
}

asio::awaitable<void> KorvelChannel::relay_call(SocketRef socket, std::int64_t conversation_id,
                                                std::vector<std::int64_t> targets, std::string event,
                                                Json payload, bool from_sender) {
    const auto user_id = *socket->user_id();
    auto name = co_await name_if_members(conversation_id, user_id, targets);
    if (!name) co_return;
    if (from_sender) {
        payload["fromUserId"] = std::to_string(user_id);
        payload["fromName"] = *name;
    }
    events_.to_users(targets, event, std::move(payload));
}

asio::awaitable<std::optional<std::string>> KorvelChannel::name_if_members(std::int64_t conversation_id,
                                                                           std::int64_t sender,
                                                                           std::vector<std::int64_t> others) {
    auto lookup = [this, conversation_id, sender, &others]() -> std::optional<std::string> {
        if (!services_.conversations.are_members(conversation_id, with(others, sender))) return std::nullopt;
        auto profile = services_.accounts.find_user(sender);
        if (!profile) return std::nullopt;
        return api::full_name(*profile);
    };
    co_return co_await services_.pool.run(lookup);
}

asio::awaitable<void> KorvelChannel::publish_presence(std::int64_t user_id) {
    auto write = [this, user_id] {
        std::lock_guard lock(presence_mutex_);
        const auto state = connections_.is_online(user_id) ? services_.presence.come_online(user_id)
                                                           : services_.presence.go_offline(user_id);
        events_.to_everyone("korvel:presence", {{"userId", std::to_string(user_id)},
                                                {"status", state.status},
                                                {"statusText", state.status_text}});
        return true;
    };
    co_await services_.pool.run(write);
}

}  // namespace korvel::realtime
