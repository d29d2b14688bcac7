/*
 * Checks both directions of WebSocket framing byte by byte. Frames from the server come from
 * append_frame and are compared with literal headers; frames from a client are built by
 * client_frame and fed to a FrameReader. The reader keeps unfinished input between calls to feed,
 * appends finished messages to the caller's vector, and returns a value with a close code once the
 * stream breaks the protocol or its size limit.
 */
#include "realtime/ws_frames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvel::realtime::ws {
namespace {

// A frame as a client sends it: masked with a fixed key.
std::string client_frame(std::uint8_t first, std::string_view payload, std::size_t length_override = 0) {
    std::string frame;
    frame.push_back(static_cast<char>(first));
    // A non-zero override makes the header announce a length that the payload does not have.
    const std::size_t size = length_override ? length_override : payload.size();
    // Lengths under 126 fit in the second byte; 126 there announces two length bytes and 127
    // eight, high byte first. A size of 300 gives FE 01 2C, where 0x80 is the mask bit.
    if (size < 126) {
        frame.push_back(static_cast<char>(0x80 | size));
    } else if (size <= 0xFFFF) {
        frame.push_back(static_cast<char>(0x80 | 126));
        frame.push_back(static_cast<char>(size >> 8));
        frame.push_back(static_cast<char>(size & 0xFF));
    } else {
        frame.push_back(static_cast<char>(0x80 | 127));
        for (int shift = 56; shift >= 0; shift -= 8)
            frame.push_back(static_cast<char>((size >> shift) & 0xFF));
    }
    const std::string key = "\x12\x34\x56\x78";
    frame += key;
    for (std::size_t i = 0; i < payload.size(); ++i)
        frame.push_back(static_cast<char>(payload[i] ^ key[i % 4]));
    return frame;
}

TEST(WebSocketFrames, ServerFramesCarryTheRightLengthForm) {
    struct Case {
        std::size_t size;
        std::string header;
    };
    // Sizes sit on both sides of each change of length form. Headers holding zero bytes need an
    // explicit length, since a string built from a plain literal ends at the first zero.
    const Case cases[] = {
        {0, std::string("\x81\x00", 2)},
        {125, "\x81\x7d"},
        {126, std::string("\x81\x7e\x00\x7e", 4)},
        {65535, "\x81\x7e\xff\xff"},
        {65536, std::string("\x81\x7f\x00\x00\x00\x00\x00\x01\x00\x00", 10)},
    };
    for (const auto& c : cases) {
        std::string out;
        append_frame(out, Opcode::Text, std::string(c.size, 'x'));
        EXPECT_EQ(out.substr(0, c.header.size()), c.header) << c.size;
        EXPECT_EQ(out.size(), c.header.size() + c.size) << c.size;
    }
    std::string binary;
    append_frame(binary, Opcode::Binary, "\x01");
    EXPECT_EQ(binary, "\x82\x01\x01");
}

TEST(WebSocketFrames, ReadsMessagesArrivingInPiecesAndFragments) {
    // A first byte without 0x80 leaves the message open: 0x01 starts the text and 0x80 ends it,
    // with a ping between. Four frames thus yield three messages, the ping first because it
    // completes first.
    const auto wire = client_frame(0x01, "42[\"he") + client_frame(0x89, "ping!") +
                      client_frame(0x80, "y\"]") + client_frame(0x82, std::string(70000, '\x07'));
    FrameReader reader(1000000);
    std::vector<Incoming> got;
    // One byte at a time: every split point of every header form.
    for (const char byte : wire) ASSERT_FALSE(reader.feed(std::string_view(&byte, 1), got));
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].opcode, Opcode::Ping);  // a control frame may come between fragments
    EXPECT_EQ(got[0].payload, "ping!");
    EXPECT_EQ(got[1].opcode, Opcode::Text);
    EXPECT_EQ(got[1].payload, "42[\"hey\"]");
    EXPECT_EQ(got[2].opcode, Opcode::Binary);
    EXPECT_EQ(got[2].payload, std::string(70000, '\x07'));
    // Nothing may stay buffered once the last message is handed over.
    EXPECT_EQ(reader.held(), 0u);
}

TEST(WebSocketFrames, RefusesBrokenFramesAndOversizedMessages) {
    struct Case {
        const char* what;
        std::string wire;
        std::uint16_t code;
    };
    std::string unmasked = client_frame(0x81, "hi");
    // Clears only the mask bit; the key and masked bytes stay in the frame.
    unmasked[1] = static_cast<char>(unmasked[1] & 0x7F);
    // The limit of 100 applies to the whole message, so two fragments of 60 fail together though
    // each would fit. The last case keeps just two header bytes and eight length bytes, so the
    // announced size alone must cause the refusal.
    const Case cases[] = {
        {"unmasked", unmasked, kProtocolError},
        {"reserved bit", client_frame(0xC1, "hi"), kProtocolError},
        {"unknown opcode", client_frame(0x83, "hi"), kProtocolError},
        {"continuation first", client_frame(0x80, "hi"), kProtocolError},
        {"new message inside a fragmented one", client_frame(0x01, "a") + client_frame(0x81, "b"),
         kProtocolError},
        {"fragmented ping", client_frame(0x09, "p"), kProtocolError},
        {"long ping", client_frame(0x89, std::string(126, 'p')), kProtocolError},
        {"message over the limit", client_frame(0x82, std::string(101, 'x')), kMessageTooBig},
        {"fragments over the limit",
         client_frame(0x02, std::string(60, 'x')) + client_frame(0x80, std::string(60, 'x')), kMessageTooBig},
        {"announced length over the limit, no payload", client_frame(0x82, "", 1u << 20).substr(0, 10),
         kMessageTooBig},
    };
    for (const auto& c : cases) {
        // A new reader for each case, so that no half-read message carries over.
        FrameReader reader(100);
        std::vector<Incoming> got;
        const auto broken = reader.feed(c.wire, got);
        ASSERT_TRUE(broken.has_value()) << c.what;
        EXPECT_EQ(broken->code, c.code) << c.what;
    }
}

}  // namespace
}  // namespace korvel::realtime::ws
