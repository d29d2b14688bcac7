/*
 * Runs the "/meet" signaling: it admits sockets to rooms and relays WebRTC signals and flag
 * changes between those present. A join is numbered in the event handler, checked against storage
 * on the blocking pool, and takes effect only if it is still the socket's latest. The maps of
 * rooms, sockets and keys change together under one mutex, as do the channel memberships used for
 * broadcasting. Storage is not queried while that mutex is held; call visits are merely queued
 * there, so that their order is kept.
 */
#include "modules/meetings/meet_signaling.h"

#include <spdlog/spdlog.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <chrono>

#include "http/error_texts.h"
#include "modules/accounts/user_json.h"
#include "modules/channel/payloads.h"
#include "modules/meetings/meet_texts.h"
#include "modules/meetings/room_codes.h"
#include "util/clock.h"
#include "util/text.h"

namespace korvel::meetings {
namespace {

namespace asio = boost::asio;
using channel::first_object;
using realtime::Json;

constexpr std::size_t kMaxNameLength = 200;

// Broadcasts go by code, while disconnections go by key, because membership ends for a
// conversation and not for one code.
std::string room_channel(const std::string& code) { return "meet:" + code; }
// Every socket in the room of a key, and one person's there: the ones let go when membership ends.
std::string key_channel(std::string_view key) { return "meet-key:" + std::string(key); }
std::string person_channel(std::string_view key, std::int64_t user_id) {
    return key_channel(key) + ":" + std::to_string(user_id);
}

// The pointer refers into the object, so it is valid only while that object lives; a missing or
// non-string member gives null.
const std::string* text_member(const Json& object, const char* name) {
    auto it = object.find(name);
    return it != object.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

// The flags named in `names`, all booleans, or null when any is missing or not a boolean.
Json boolean_flags(const Json& args, std::initializer_list<const char*> names) {
    const auto* payload = first_object(args);
    if (!payload) return nullptr;
    Json flags = Json::object();
    // Only the named flags are copied, so extra members a client sends are not stored or relayed.
    // One bad flag rejects the whole set.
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
    // A client that asked for no acknowledgement leaves ack empty, and the answer is dropped.
    if (ack) ack(Json::array({std::move(value)}));
}

void refuse(const realtime::Ack& ack, std::string_view text) { answer(ack, {{"error", text}}); }

std::int64_t now_seconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

MeetSignaling::MeetSignaling(realtime::Namespace& nsp, MeetRoomStore& rooms, accounts::AccountStore& accounts,
                             ConversationMembership is_member, calls::CallLog& call_log, BlockingPool& pool,
                             IceSettings ice, asio::any_io_executor executor)
    : nsp_(nsp),
      rooms_store_(rooms),
      accounts_(accounts),
      is_member_(std::move(is_member)),
      call_log_(call_log),
      pool_(pool),
      visits_(pool.serial()),
      ice_(std::move(ice)),
      executor_(std::move(executor)) {
    // Erasing the attempt number makes a join still waiting for storage fail in enter(), so a
    // socket that is gone cannot be put into a room. Leaving under the same lock clears it from
    // the room it was in.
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
        const auto* said = text_member(*payload, "nome");
        std::optional<std::string> nome;
        if (said) nome = said->substr(0, kMaxNameLength);
        std::uint64_t attempt = 0;
        {
            // Without the connection check, a join handled after the disconnect would create an
            // attempt entry that no later disconnect removes.
            std::lock_guard lock(mutex_);
            // A socket counts from its first join until it disconnects (which it may have done already).
            if (!attempts_.contains(socket.id()) && !nsp_.connected(socket)) return;
            // A new entry starts at zero, so the first join is number 1. If a second join arrives
            // while the first is being checked, the stored number becomes 2 and the first is
            // turned down when it reaches enter().
            attempt = ++attempts_[socket.id()];
        }
        // The coroutine outlives this handler, so it holds the socket by shared pointer and gets
        // its own copy of the code, which otherwise points into args.
        asio::co_spawn(executor_,
                       join(socket.shared_from_this(), *code, std::move(nome), attempt, std::move(ack)),
                       asio::detached);
    });
    nsp_.on("signal", [this](realtime::Socket& socket, Json args, realtime::Ack) {
        if (const auto* payload = first_object(args)) relay_signal(socket, *payload);
    });
    nsp_.on("media-state", [this](realtime::Socket& socket, Json args, realtime::Ack) {
        // Null means the payload was malformed, and the event is then ignored without an answer.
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
                                          std::optional<std::string> nome, std::uint64_t attempt,
                                          realtime::Ack ack) {
    Admission admission;
    // The coroutine is detached, so an exception that escaped here would reach nobody and leave
    // the client without an answer.
    try {
        const auto user_id = *socket->user_id();
        // Capturing code and nome by reference works because they live in the coroutine's frame,
        // which stays suspended until the pool has finished the check.
        auto check = [this, user_id, &code, &nome] { return admit(user_id, code, nome); };
        admission = co_await pool_.run(check);
    } catch (const std::exception& failure) {
        spdlog::error("meeting room lookup failed: {}", failure.what());
        refuse(ack, http::texts::kInternalError);
        co_return;
    }
    if (admission.refusal) {
        refuse(ack, *admission.refusal);
        co_return;
    }

    Room peers;
    // The room may have been left or another join started while storage was being read, so the
    // attempt is checked again here. On success, peers is a copy taken under the lock and can be
    // read below without it.
    if (!enter(*socket, code, admission, attempt, peers)) {
        refuse(ack, texts::kJoinSuperseded);
        co_return;
    }

    Json peer_list = Json::array();
    for (const auto& [id, peer] : peers) peer_list.push_back({{"socketId", id}, {"nome", peer.nome}});
    // The socket id serves as the user part of the TURN username, and the credential's lifetime
    // starts at this answer.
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

// Runs the checks in order: the room exists, the account has a name, the name the client gave (if
// any) equals it, and the room's own rule admits the person. The result carries the account's
// name, so what others see comes from the account and not from the client.
MeetSignaling::Admission MeetSignaling::admit(std::int64_t user_id, const std::string& code,
                                              const std::optional<std::string>& nome) {
    const auto room = rooms_store_.find(code);
    if (!room) return {.refusal = texts::kUnknownRoom};
    auto name = accounts::display_name(accounts_, user_id);
    if (!name) return {.refusal = http::texts::kSessionExpired};
    if (nome && *nome != *name) return {.refusal = texts::kNotYourName};
    const std::string_view key = room->key;
    // A call is decided by current membership of the conversation whose id follows the prefix.
    // Elsewhere only the creator enters, and a room with no recorded creator admits nobody.
    const bool admitted = key.starts_with(kCallPrefix) ? is_member_(key.substr(kCallPrefix.size()), user_id)
                                                       : room->created_by == user_id;
    if (!admitted) return {.refusal = texts::kNotInvited};
    return {.refusal = std::nullopt, .key = room->key, .nome = std::move(*name)};
}

void MeetSignaling::members_left(std::int64_t conversation_id, const std::vector<std::int64_t>& user_ids) {
    const auto key = std::string(kCallPrefix) + std::to_string(conversation_id);
    // The code is retired before the sockets are cut, so a client that reconnects at once and
    // looks up the old code finds no room.
    rooms_store_.forget(key);
    // An empty list means the conversation is gone and clears everyone in the key's channel; the
    // loop below then has nothing to do.
    if (user_ids.empty()) nsp_.disconnect_sockets(key_channel(key));
    for (const auto id : user_ids) nsp_.disconnect_sockets(person_channel(key, id));
}

bool MeetSignaling::enter(realtime::Socket& socket, const std::string& code, const Admission& admission,
                          std::uint64_t attempt, Room& peers) {
    std::lock_guard lock(mutex_);
    auto latest = attempts_.find(socket.id());
    // A missing entry means the socket disconnected, and a different number means that a newer
    // join replaced this one.
    if (latest == attempts_.end() || latest->second != attempt) return false;
    auto current = room_of_.find(socket.id());
    // Joining the same room again keeps the stored flags, announces nothing and records no new
    // visit, yet still returns the others present.
    const bool already_there = current != room_of_.end() && current->second == code;
    if (!already_there) {
        // One room per socket: joining another leaves the one it was in.
        leave_locked(socket);
        rooms_[code][socket.id()] = Participant{admission.nome, nullptr, nullptr};
        room_of_[socket.id()] = code;
        // The key is kept beside the code so that leaving can find the key's channels and the call
        // without asking storage.
        key_of_[code] = admission.key;
        socket.join(room_channel(code));
        socket.join(key_channel(admission.key));
        socket.join(person_channel(admission.key, *socket.user_id()));
        record_visit_locked(socket, admission.key, true);
        nsp_.emit({room_channel(code)}, "peer-joined",
                  Json::array({{{"socketId", socket.id()}, {"nome", admission.nome}}}), &socket);
    }
    for (const auto& [id, peer] : rooms_[code]) {
        if (id != socket.id()) peers.emplace(id, peer);
    }
    return true;
}

// Must be called with mutex_ held. It does nothing for a socket that is in no room, so both a
// disconnect and a first join can call it freely.
void MeetSignaling::leave_locked(realtime::Socket& socket) {
    auto it = room_of_.find(socket.id());
    if (it == room_of_.end()) return;
    const std::string code = std::move(it->second);
    room_of_.erase(it);
    auto room = rooms_.find(code);
    // The room is certain to exist here, because room_of_ and rooms_ are filled and emptied
    // together under the lock.
    room->second.erase(socket.id());
    // This has to be a copy: the entry is erased just below when the last participant goes, and
    // the key is still needed after that.
    const auto key = key_of_.at(code);
    if (room->second.empty()) {
        rooms_.erase(room);
        key_of_.erase(code);
    }
    socket.leave(room_channel(code));
    socket.leave(key_channel(key));
    socket.leave(person_channel(key, *socket.user_id()));
    record_visit_locked(socket, key, false);
    nsp_.emit({room_channel(code)}, "peer-left", Json::array({{{"socketId", socket.id()}}}), &socket);
}

void MeetSignaling::record_visit_locked(const realtime::Socket& socket, std::string_view key, bool entered) {
    if (!key.starts_with(kCallPrefix)) return;
    // The time is taken now rather than in the queued job, so a busy pool does not shift the
    // recorded moment.
    const auto at = now_ms();
    if (!entered) {
        // A departure is identified by socket id alone, so the conversation number is not parsed
        // for it. The job copies the id because the socket may be gone when it runs.
        pool_.post(visits_, [&log = call_log_, socket_id = socket.id(), at] { log.left(socket_id, at); });
        return;
    }
    const auto conversation = text::parse_id(key.substr(kCallPrefix.size()));
    if (!conversation) return;
    pool_.post(visits_, [&log = call_log_, conversation = *conversation, user_id = *socket.user_id(),
                         socket_id = socket.id(), at] { log.joined(conversation, user_id, socket_id, at); });
}

void MeetSignaling::relay_signal(realtime::Socket& socket, const Json& payload) {
    const auto* to = text_member(payload, "to");
    auto data = payload.find("data");
    if (!to || *to == socket.id() || data == payload.end()) return;
    {
        // Both sockets must be in the same room, otherwise the signal is silently dropped. The
        // lock covers only this comparison and is released before sending.
        std::lock_guard lock(mutex_);
        auto from_room = room_of_.find(socket.id());
        auto to_room = room_of_.find(*to);
        if (from_room == room_of_.end() || to_room == room_of_.end() ||
            from_room->second != to_room->second) {
            return;
        }
    }
    // The sender's id is filled in by the server, so the receiver does not depend on what the
    // payload claims.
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
        // The slot selects which of the two flag sets is replaced. Both lookups find existing
        // entries, since room_of_ has just shown that the socket is in this room. The stored value
        // is what later newcomers are sent.
        rooms_[code][socket.id()].*slot = state;
    }
    nsp_.emit({room_channel(code)}, event, Json::array({with_socket_id(socket.id(), state)}), &socket);
}

}  // namespace korvel::meetings
