/*
 * Translates envelopes to and from a MessagePack map with named fields, the form in which nodes
 * exchange them. Encoding writes every field whatever the kind; decoding insists on all of them
 * with the right types, so a frame is taken whole or refused.
 */
#include "realtime/broker/envelope.h"

#include <array>

namespace korvel::realtime {
namespace {

// Both directions read this table, so a kind missing here would be written with an empty name and
// refused by the receiver.
constexpr std::array<std::pair<EnvelopeKind, std::string_view>, 4> kKindNames{{
    {EnvelopeKind::Emit, "emit"},
    {EnvelopeKind::Join, "join"},
    {EnvelopeKind::Leave, "leave"},
    {EnvelopeKind::Disconnect, "disconnect"},
}};

std::string_view kind_name(EnvelopeKind kind) {
    for (const auto& [value, name] : kKindNames) {
        if (value == kind) return name;
    }
    return {};
}

std::optional<EnvelopeKind> kind_of(const Json& name) {
    if (!name.is_string()) return std::nullopt;
    for (const auto& [value, text] : kKindNames) {
        if (text == name.get_ref<const std::string&>()) return value;
    }
    return std::nullopt;
}

bool read_text(const Json& frame, const char* key, std::string& out) {
    auto it = frame.find(key);
    if (it == frame.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

// Rooms read before a bad element stay in out; decode_envelope then discards the whole envelope.
bool read_rooms(const Json& frame, std::vector<std::string>& out) {
    auto it = frame.find("rooms");
    if (it == frame.end() || !it->is_array()) return false;
    for (const auto& room : *it) {
        if (!room.is_string()) return false;
        out.push_back(room.get<std::string>());
    }
    return true;
}

}  // namespace

std::string encode_envelope(const Envelope& envelope) {
    const Json frame = {
        {"kind", kind_name(envelope.kind)},
        {"origin", envelope.origin},
        {"nsp", envelope.nsp},
        {"rooms", envelope.rooms},
        {"except", envelope.except},
        {"event", envelope.event},
        {"args", envelope.args},
        {"room", envelope.room},
    };
    std::string bytes;
    Json::to_msgpack(frame, bytes);
    return bytes;
}

std::optional<Envelope> decode_envelope(std::string_view bytes) {
    // The flags ask for strict parsing without exceptions: broken input or trailing bytes give a
    // discarded value, which is no object and ends in null below.
    const auto frame = Json::from_msgpack(bytes, true, false);
    if (!frame.is_object()) return std::nullopt;
    Envelope envelope;
    auto kind = frame.find("kind");
    auto args = frame.find("args");
    if (kind == frame.end() || args == frame.end() || !args->is_array()) return std::nullopt;
    const auto known_kind = kind_of(*kind);
    if (!known_kind) return std::nullopt;
    envelope.kind = *known_kind;
    envelope.args = *args;
    // The chain stops at the first field that is absent or mistyped, and unknown extra keys are
    // ignored.
    const bool complete =
        read_text(frame, "origin", envelope.origin) && read_text(frame, "nsp", envelope.nsp) &&
        read_rooms(frame, envelope.rooms) && read_text(frame, "except", envelope.except) &&
        read_text(frame, "event", envelope.event) && read_text(frame, "room", envelope.room);
    if (!complete) return std::nullopt;
    return envelope;
}

}  // namespace korvel::realtime
