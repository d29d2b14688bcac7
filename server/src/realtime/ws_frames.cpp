/*
 * Builds unmasked, single-frame WebSocket output and turns received bytes back into whole
 * messages. Input may be cut anywhere: the reader buffers it, takes frames while they are complete
 * and keeps the tail for the next feed. Data fragments gather in the reader across calls, while
 * control frames are passed on at once, even between fragments.
 */
#include "realtime/ws_frames.h"

#include <utility>

namespace korvel::realtime::ws {
namespace {

constexpr std::uint8_t kFin = 0x80;
constexpr std::uint8_t kReservedBits = 0x70;
constexpr std::uint8_t kMasked = 0x80;
constexpr std::size_t kMaxControlPayload = 125;

bool is_control(Opcode opcode) { return static_cast<std::uint8_t>(opcode) >= 0x8; }

bool is_known(std::uint8_t opcode) { return opcode <= 0x2 || (opcode >= 0x8 && opcode <= 0xA); }

std::uint8_t byte_at(std::string_view bytes, std::size_t index) {
    return static_cast<std::uint8_t>(bytes[index]);
}

}  // namespace

void append_frame(std::string& out, Opcode opcode, std::string_view payload) {
    out.push_back(static_cast<char>(kFin | static_cast<std::uint8_t>(opcode)));
    const auto size = payload.size();
    // The shortest length form is chosen: 5 bytes fit in the second byte, while 300 become 126
    // followed by 0x01 0x2C, high byte first.
    if (size < 126) {
        out.push_back(static_cast<char>(size));
    } else if (size <= 0xFFFF) {
        out.push_back(static_cast<char>(126));
        out.push_back(static_cast<char>(size >> 8));
        out.push_back(static_cast<char>(size & 0xFF));
    } else {
        out.push_back(static_cast<char>(127));
        for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<char>((size >> shift) & 0xFF));
    }
    out.append(payload);
}

std::string close_payload(std::uint16_t code) {
    return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

std::optional<Broken> FrameReader::feed(std::string_view bytes, std::vector<Incoming>& out) {
    pending_.append(bytes);
    std::size_t used = 0;
    for (;;) {
        const auto before = used;
        // Messages completed before a broken frame stay in `out`, but the consumed bytes are not
        // erased, so feeding again would parse those frames again.
        if (auto broken = take_frame(used, out)) return broken;
        if (used == before) break;
    }
    pending_.erase(0, used);
    if (pending_.empty()) pending_.shrink_to_fit();  // an idle connection holds no buffer
    return std::nullopt;
}

// Reads the frame starting at `used` when it is whole and advances `used` past it.
std::optional<Broken> FrameReader::take_frame(std::size_t& used, std::vector<Incoming>& out) {
    const std::string_view rest = std::string_view(pending_).substr(used);
    if (rest.size() < 2) return std::nullopt;
    const auto first = byte_at(rest, 0);
    const auto second = byte_at(rest, 1);
    const bool fin = (first & kFin) != 0;
    const auto code = static_cast<std::uint8_t>(first & 0x0F);
    // Frames from a client must be masked, and no extension that would use the reserved bits is
    // supported.
    if ((first & kReservedBits) != 0 || !is_known(code) || (second & kMasked) == 0) return Broken{};
    const auto opcode = static_cast<Opcode>(code);

    std::size_t header = 2;
    std::uint64_t length = second & 0x7F;
    if (length == 126 || length == 127) {
        const std::size_t width = length == 126 ? 2 : 8;
        if (rest.size() < header + width) return std::nullopt;
        length = 0;
        for (std::size_t i = 0; i < width; ++i) length = (length << 8) | byte_at(rest, header + i);
        header += width;
        // With the top bit refused, the size sums below cannot wrap.
        if (width == 8 && (length >> 63) != 0) return Broken{};
    }
    if (is_control(opcode) && (!fin || length > kMaxControlPayload)) return Broken{};
    if (!is_control(opcode)) {
        const bool continues = opcode == Opcode::Continuation;
        // A continuation needs an open message, and a new text or binary frame needs none open.
        if (continues != message_opcode_.has_value()) return Broken{};
        // Judged on the announced length, before the payload has arrived, so an oversized message
        // is never buffered whole.
        if (message_.size() + length > max_message_) return Broken{kMessageTooBig};
    }
    // Nothing has changed yet, so an incomplete frame is simply parsed again from its first byte
    // on the next feed.
    if (rest.size() < header + 4 + length) return std::nullopt;

    const auto mask = rest.substr(header, 4);
    const auto data = rest.substr(header + 4, static_cast<std::size_t>(length));
    std::string payload(data.size(), '\0');
    for (std::size_t i = 0; i < data.size(); ++i) payload[i] = static_cast<char>(data[i] ^ mask[i % 4]);
    used += header + 4 + static_cast<std::size_t>(length);

    if (is_control(opcode)) {
        out.push_back({opcode, std::move(payload)});
        return std::nullopt;
    }
    if (opcode != Opcode::Continuation) message_opcode_ = opcode;
    // An unfragmented message skips the copy through `message_`.
    if (fin && message_.empty()) {
        out.push_back({*message_opcode_, std::move(payload)});
    } else {
        message_ += payload;
        if (fin) out.push_back({*message_opcode_, std::exchange(message_, {})});
    }
    // The opcode, not the text gathered, marks a message as open, since fragments may be empty.
    if (fin) message_opcode_.reset();
    return std::nullopt;
}

}  // namespace korvel::realtime::ws
