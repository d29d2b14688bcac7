/*
 * Translates between packet structures and their wire text, with binary values carried beside the
 * text. Encoding swaps each binary value for a numbered placeholder and collects the bytes.
 * Decoding reads the text from front to back and rejects it at the first part that does not fit. A
 * decoded binary packet is complete only after `attach_binaries` has put the bytes back, which
 * also turns its type into the plain one.
 */
#include "realtime/socket_packet.h"

#include <charconv>

namespace korvel::realtime {
namespace {

// Far deeper than any real event; bounds the recursion of everything that later walks the data.
constexpr int kMaxDepth = 64;
// A header announcing 1000 attachments is still accepted, one announcing 1001 is refused before
// any of them is awaited.
constexpr std::size_t kMaxAttachments = 1000;
constexpr std::string_view kPlaceholder = "_placeholder";

bool is_binary_type(SocketType type) {
    return type == SocketType::BinaryEvent || type == SocketType::BinaryAck;
}

bool has_binary(const Json& value) {
    if (value.is_binary()) return true;
    if (!value.is_structured()) return false;
    for (const auto& item : value) {
        if (has_binary(item)) return true;
    }
    return false;
}

// Walks depth first and numbers the values as it meets them: {"a": bytes, "b": [bytes]} puts 0 at
// "a" and 1 inside "b". The number is the position in `attachments`, so the list must go out in
// this order.
Json deconstruct(const Json& value, std::vector<std::string>& attachments) {
    if (value.is_binary()) {
        const auto& bytes = value.get_binary();
        attachments.emplace_back(bytes.begin(), bytes.end());
        return Json{{kPlaceholder, true}, {"num", attachments.size() - 1}};
    }
    if (value.is_array()) {
        Json copy = Json::array();
        for (const auto& item : value) copy.push_back(deconstruct(item, attachments));
        return copy;
    }
    if (value.is_object()) {
        Json copy = Json::object();
        for (const auto& [key, item] : value.items()) copy[key] = deconstruct(item, attachments);
        return copy;
    }
    return value;
}

// Only an object with exactly the two placeholder keys is replaced; any other is walked as
// ordinary data. A false result can leave `value` partly replaced, so the caller must drop the
// packet.
bool reconstruct(Json& value, const std::vector<std::string>& attachments) {
    if (value.is_object() && value.size() == 2 && value.contains(kPlaceholder) &&
        value[kPlaceholder] == true && value.contains("num")) {
        const auto& num = value["num"];
        // A negative or fractional number is not unsigned and fails here, as does an index past
        // the list: with two attachments, 0 and 1 are accepted.
        if (!num.is_number_unsigned() || num.get<std::size_t>() >= attachments.size()) return false;
        const auto index = num.get<std::size_t>();
        const auto& bytes = attachments[index];
        value = Json::binary(Json::binary_t::container_type(bytes.begin(), bytes.end()));
        return true;
    }
    if (value.is_structured()) {
        for (auto& item : value) {
            if (!reconstruct(item, attachments)) return false;
        }
    }
    return true;
}

// Nesting depth of a JSON text, counted before parsing; strings are skipped.
bool nesting_within_limit(std::string_view text) {
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            // Skips the escaped character, so the quote in `\"` does not end the string and
            // brackets after it stay uncounted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // 64 open levels pass and the 65th fails, before the parser sees the text. Unbalanced
            // brackets are left for the parser to reject.
            if (++depth > kMaxDepth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

// Later code relies on these shapes: dispatching reads element 0 of an event as a string, and
// acknowledgement data is dereferenced, both without another test. An acknowledgement's array may
// be empty.
bool is_valid_data(SocketType type, const std::optional<Json>& data) {
    switch (type) {
        case SocketType::Connect:
            return !data || data->is_object();
        case SocketType::Disconnect:
            return !data;
        case SocketType::ConnectError:
            return data && (data->is_object() || data->is_string());
        case SocketType::Event:
        case SocketType::BinaryEvent:
            return data && data->is_array() && !data->empty() && (*data)[0].is_string();
        case SocketType::Ack:
        case SocketType::BinaryAck:
            return data && data->is_array();
    }
    return false;
}

// Takes the leading digits off `text` only on success. No digits, or a value above
// 18446744073709551615, gives nothing and leaves `text` as it was.
std::optional<std::uint64_t> take_number(std::string_view& text) {
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    if (digits == 0) return std::nullopt;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + digits, value);
    if (error != std::errc()) return std::nullopt;
    text.remove_prefix(digits);
    return value;
}

}  // namespace

// Works on a copy of the data, so the packet stays unchanged. An event ["a", bytes] on "/x" with
// id 7 becomes `51-/x,7["a",{"_placeholder":true,"num":0}]` and one attachment.
EncodedPacket encode_socket_packet(const SocketPacket& packet) {
    EncodedPacket encoded;
    SocketType type = packet.type;
    std::optional<Json> data = packet.data;
    if (data && has_binary(*data)) {
        data = deconstruct(*data, encoded.attachments);
        if (type == SocketType::Event) type = SocketType::BinaryEvent;
        if (type == SocketType::Ack) type = SocketType::BinaryAck;
    }
    encoded.text.push_back(static_cast<char>(type));
    if (is_binary_type(type)) {
        encoded.text += std::to_string(encoded.attachments.size());
        encoded.text.push_back('-');
    }
    if (packet.nsp != "/") {
        encoded.text += packet.nsp;
        encoded.text.push_back(',');
    }
    if (packet.id) encoded.text += std::to_string(*packet.id);
    // Invalid UTF-8 in a string is written as the replacement character; the default handler would
    // throw instead.
    if (data) encoded.text += data->dump(-1, ' ', false, Json::error_handler_t::replace);
    return encoded;
}

// `2/chat,12["hi"]` gives an event on "/chat" with id 12 and data ["hi"]. Each part is cut off the
// front of `text`, so the order of the steps follows the wire format.
std::optional<SocketPacket> decode_socket_packet(std::string_view text) {
    if (text.empty() || text.front() < '0' || text.front() > '6') return std::nullopt;
    SocketPacket packet;
    packet.type = static_cast<SocketType>(text.front());
    text.remove_prefix(1);

    if (is_binary_type(packet.type)) {
        auto count = take_number(text);
        if (!count || *count > kMaxAttachments || text.empty() || text.front() != '-') return std::nullopt;
        packet.attachments = *count;
        text.remove_prefix(1);
    }
    if (!text.empty() && text.front() == '/') {
        const auto comma = text.find(',');
        // Without a comma the whole rest is the namespace, as in `0/chat`, and nothing is left for
        // id or data.
        packet.nsp = std::string(text.substr(0, comma));
        text.remove_prefix(comma == std::string_view::npos ? text.size() : comma + 1);
    }
    if (!text.empty() && text.front() >= '0' && text.front() <= '9') {
        packet.id = take_number(text);
        if (!packet.id) return std::nullopt;
    }
    if (!text.empty()) {
        if (!nesting_within_limit(text)) return std::nullopt;
        // Parsing with exceptions off marks bad JSON as discarded instead of throwing.
        auto parsed = Json::parse(text, nullptr, false);
        if (parsed.is_discarded()) return std::nullopt;
        packet.data = std::move(parsed);
    }
    if (!is_valid_data(packet.type, packet.data)) return std::nullopt;
    // Without an id there is no way to tell which emit is being acknowledged.
    if ((packet.type == SocketType::Ack || packet.type == SocketType::BinaryAck) && !packet.id) {
        return std::nullopt;
    }
    return packet;
}

// Also called with an empty list for packets that announce no attachments. A placeholder in such a
// packet then has nothing to point at and makes it fail.
bool attach_binaries(SocketPacket& packet, std::vector<std::string> attachments) {
    if (attachments.size() != packet.attachments) return false;
    if (packet.data && !reconstruct(*packet.data, attachments)) return false;
    packet.attachments = 0;
    if (packet.type == SocketType::BinaryEvent) packet.type = SocketType::Event;
    if (packet.type == SocketType::BinaryAck) packet.type = SocketType::Ack;
    return true;
}

}  // namespace korvel::realtime
