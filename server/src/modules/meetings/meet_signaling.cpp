#include "modules/meetings/meet_signaling.h"

#include <spdlog/spdlog.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <chrono>

#include "http/error_texts.h"
#include "modules/channel/payloads.h"
#include "modules/meetings/meet_texts.h"
#include "modules/meetings/room_codes.h"

namespace korvel::meetings {
namespace {

namespace asio = boost::asio;
using channel::first_object;
using realtime::Json;

constexpr std::size_t kMaxNameLength = 200;

std::string room_channel(const std::string& code) { return "meet:" + code; }

const std::string* text_member(const Json& object, const char* name) {
    auto it = object.find(name);
    return it != object.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

// The flags named in `names`, all booleans, or null when any is missing or not a boolean.
Json boolean_flags(const Json& args, std::initializer_list<const char*> names) {
    const auto* payload = first_object(args);
    if (!payload) return nullptr;
    Json flags = Json::object();
    for (const auto* name : names) {
        auto it = payload->find(name);
        if (it == payload->end() || !it->is_boolean()) return nullptr;
        flags[name] = *it;
    }
    return flags;
}

Json with_socket_id(const std::string& socket_id, const Json& flags) {
    Json payload = {{"socketId", socket_id}};
    payload.update(flags);
    return payload;
}

void answer(const realtime::Ack& ack, Json value) {
    if (ack) ack(Json::array({std::move(value)}));
}

void refuse(const realtime::Ack& ack, std::string_view text) { answer(ack, {{"error", text}}); }

std::int64_t now_seconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

MeetSignaling::MeetSignaling(realtime::Namespace& nsp, MeetRoomStore& rooms, BlockingPool& pool,
                             IceSettings ice, asio::any_io_executor executor)
    : nsp_(nsp), rooms_store_(rooms), pool_(pool), ice_(std::move(ice)), executor_(std::move(executor)) {
    nsp_.on_disconnect([this](realtime::Socket& socket, std::string_view) {
        std::lock_guard lock(mutex_);
        attempts_.erase(socket.id());
        leave_locked(socket);
    });
    nsp_.on("join", [this](realtime::Socket& socket, Json args, realtime::Ack ack) {
        const auto* payload = first_object(args);
        const auto* code = payload ? text_member(*payload, "codigo") : nullptr;
        if (!code) return refuse(ack, texts::kInvalidJoin);
        if (!looks_like_room_code(*code)) return refuse(ack, texts::kUnknownRoom);
        const auto* nome = text_member(*payload, "nome");
        std::string name = nome ? nome->substr(0, kMaxNameLength) : std::string();
        std::uint64_t attempt = 0;
        {
            std::lock_guard lock(mutex_);
            // A socket counts from its first join until it disconnects (which it may have done already).
            if (!attempts_.contains(socket.id()) && !nsp_.connected(socket)) return;
            attempt = ++attempts_[socket.id()];
        }
        asio::co_spawn(executor_,
                       join(socket.shared_from_this(), *code, std::move(name), attempt, std::move(ack)),
                       asio::detached);
    });
    nsp_.on("signal", [this](realtime::Socket& socket, Json args, realtime::Ack) {
        if (const auto* payload = first_object(args)) relay_signal(socket, *payload);
    });
    nsp_.on("media-state", [this](realtime::Socket& socket, Json args, realtime::Ack) {
        auto flags = boolean_flags(args, {"audio", "video", "screenSharing"});
        if (!flags.is_null()) relay_state(socket, "media-state", std::move(flags), &Participant::media_state);
    });
    nsp_.on("participant-state", [this](realtime::Socket& socket, Json args, realtime::Ack) {
        auto flags = boolean_flags(args, {"handRaised"});
        if (!flags.is_null()) {
            relay_state(socket, "participant-state", std::move(flags), &Participant::participant_state);
        }
    });
}

asio::awaitable<void> MeetSignaling::join(std::shared_ptr<realtime::Socket> socket, std::string code,
                                          std::string nome, std::uint64_t attempt, realtime::Ack ack) {
    try {
        auto lookup = [this, &code] { return rooms_store_.room_exists(code); };
        if (!co_await pool_.run(lookup)) {
            refuse(ack, texts::kUnknownRoom);
            co_return;
        }
    } catch (const std::exception& failure) {
        spdlog::error("meeting room lookup failed: {}", failure.what());
        refuse(ack, http::texts::kInternalError);
        co_return;
    }

    Room peers;
    if (!enter(*socket, code, nome, attempt, peers)) {
        refuse(ack, texts::kJoinSuperseded);
        co_return;
    }

    Json peer_list = Json::array();
    for (const auto& [id, peer] : peers) peer_list.push_back({{"socketId", id}, {"nome", peer.nome}});
    answer(ack,
           {{"iceServers", ice_servers(ice_, now_seconds(), socket->id())}, {"peers", std::move(peer_list)}});

    // The newcomer learns the flags the others announced before it came.
    for (const auto& [id, peer] : peers) {
        if (!peer.media_state.is_null())
            socket->emit("media-state", Json::array({with_socket_id(id, peer.media_state)}));
        if (!peer.participant_state.is_null()) {
            socket->emit("participant-state", Json::array({with_socket_id(id, peer.participant_state)}));
        }
    }
}

bool MeetSignaling::enter(realtime::Socket& socket, const std::string& code, std::string nome,
                          std::uint64_t attempt, Room& peers) {
    std::lock_guard lock(mutex_);
    auto latest = attempts_.find(socket.id());
    if (latest == attempts_.end() || latest->second != attempt) return false;
    auto current = room_of_.find(socket.id());
    const bool already_there = current != room_of_.end() && current->second == code;
    if (!already_there) {
        // One room per socket: joining another leaves the one it was in.
        leave_locked(socket);
        rooms_[code][socket.id()] = Participant{nome, nullptr, nullptr};
        room_of_[socket.id()] = code;
        socket.join(room_channel(code));
        nsp_.emit({room_channel(code)}, "peer-joined",
                  Json::array({{{"socketId", socket.id()}, {"nome", std::move(nome)}}}), &socket);
    }
    for (const auto& [id, peer] : rooms_[code]) {
        if (id != socket.id()) peers.emplace(id, peer);
    }
    return true;
}

void MeetSignaling::leave_locked(realtime::Socket& socket) {
    auto it = room_of_.find(socket.id());
    if (it == room_of_.end()) return;
    const std::string code = std::move(it->second);
    room_of_.erase(it);
    auto room = rooms_.find(code);
    room->second.erase(socket.id());
    if (room->second.empty()) rooms_.erase(room);
    socket.leave(room_channel(code));
    nsp_.emit({room_channel(code)}, "peer-left", Json::array({{{"socketId", socket.id()}}}), &socket);
}

void MeetSignaling::relay_signal(realtime::Socket& socket, const Json& payload) {
    const auto* to = text_member(payload, "to");
    auto data = payload.find("data");
    if (!to || *to == socket.id() || data == payload.end()) return;
    {
        std::lock_guard lock(mutex_);
        auto from_room = room_of_.find(socket.id());
        auto to_room = room_of_.find(*to);
        if (from_room == room_of_.end() || to_room == room_of_.end() ||
            from_room->second != to_room->second) {
            return;
        }
    }
    nsp_.emit({*to}, "signal", Json::array({{{"from", socket.id()}, {"data", *data}}}));
}

void MeetSignaling::relay_state(realtime::Socket& socket, std::string_view event, Json state,
                                Json Participant::*slot) {
    std::string code;
    {
        std::lock_guard lock(mutex_);
        auto it = room_of_.find(socket.id());
        if (it == room_of_.end()) return;
        code = it->second;
        rooms_[code][socket.id()].*slot = state;
    }
    nsp_.emit({room_channel(code)}, event, Json::array({with_socket_id(socket.id(), state)}), &socket);
}

}  // namespace korvel::meetings
