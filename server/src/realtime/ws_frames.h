#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// WebSocket framing for the server side of a connection whose handshake is done: frames out are unmasked and
// whole, frames in must be masked and may come in fragments and in pieces. No extension is negotiated, so
// every reserved bit must be clear. Owning the framing lets a connection send a queue of messages with one
// write and keep no buffer while it is idle.
namespace korvel::realtime::ws {

enum class Opcode : std::uint8_t {
    Continuation = 0x0,
    Text = 0x1,
    Binary = 0x2,
    Close = 0x8,
    Ping = 0x9,
    Pong = 0xA,
};

// Close codes the server sends.
inline constexpr std::uint16_t kNormalClosure = 1000;
inline constexpr std::uint16_t kProtocolError = 1002;
inline constexpr std::uint16_t kMessageTooBig = 1009;

// Appends one final, unmasked frame.
void append_frame(std::string& out, Opcode opcode, std::string_view payload);
std::string close_payload(std::uint16_t code);

struct Incoming {
    Opcode opcode = Opcode::Text;  // Text, Binary, Close, Ping or Pong
    std::string payload;           // a whole message: the fragments joined
};

// Failure of a peer: the close code to answer with.
struct Broken {
    std::uint16_t code = kProtocolError;
};

class FrameReader {
  public:
    explicit FrameReader(std::size_t max_message) : max_message_(max_message) {}

    // Takes the next bytes from the wire and appends to `out` every message and control frame they complete;
    // keeps the rest for the next call. A broken frame or an oversized message answers the code to close with
    // (whatever came before it is in `out`).
    std::optional<Broken> feed(std::string_view bytes, std::vector<Incoming>& out);
    // Bytes held for an incomplete frame or message.
    std::size_t held() const { return pending_.size() + message_.size(); }

  private:
    std::optional<Broken> take_frame(std::size_t& used, std::vector<Incoming>& out);

    std::size_t max_message_;
    std::string pending_;  // the start of a frame not yet whole
    std::string message_;  // the fragments of a message so far
    std::optional<Opcode> message_opcode_;
};

}  // namespace korvel::realtime::ws
