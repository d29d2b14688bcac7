/*
 * Checks how messages about ids and calls are read from JSON: well-formed arguments become typed
 * values, anything malformed comes back as an empty result. A message is an array of arguments, of
 * which the parsers read the first, and the ids inside it travel as decimal text. The accepting
 * and the refusing ring tests both start from the message that ring_with builds and change one
 * field of it.
 */
#include "modules/channel/payloads.h"
#include "modules/meetings/call_payloads.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

using channel::Json;
using channel::parse_id;
using channel::parse_id_argument;
using meetings::CallAnswer;
using meetings::CallCancel;
using meetings::CallRing;
using meetings::kMaxCallees;
using meetings::kMaxRoomCodeLength;
using meetings::kMaxServerAddressLength;

TEST(KorvelPayloads, AcceptsOnlyCanonicalIdTexts) {
    // Eighteen digits is the limit, and the largest std::int64_t, 9223372036854775807, has
    // nineteen, so whatever is accepted fits the type. Refusing signs, spaces and leading zeros
    // leaves one spelling per id.
    const std::vector<std::pair<Json, std::optional<std::int64_t>>> cases = {
        {"1", 1},
        {"42", 42},
        {"999999999999999999", 999999999999999999},  // the longest accepted
        {"1000000000000000000", std::nullopt},       // one digit too many
        {"", std::nullopt},
        {"0", std::nullopt},
        {"007", std::nullopt},  // would not compare equal to the id it names
        {"-5", std::nullopt},
        {"+5", std::nullopt},
        {"12a", std::nullopt},
        {" 12", std::nullopt},
        {12, std::nullopt},  // ids travel as text
        {nullptr, std::nullopt},
        {Json::array({"1"}), std::nullopt},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(parse_id(value), expected) << value.dump();
}

TEST(KorvelPayloads, TheBareIdArgumentIsTheFirstOne) {
    EXPECT_EQ(parse_id_argument(Json::array({"7", "ignored"})), 7);
    // With no first item, or no array at all, the answer is empty and nothing is thrown.
    EXPECT_EQ(parse_id_argument(Json::array()), std::nullopt);
    EXPECT_EQ(parse_id_argument(Json::object()), std::nullopt);
}

// Starts from a complete ring, replaces the value under key and wraps the object in the argument
// array that CallRing::parse takes. A discarded value removes the key instead; null could not
// serve for that, because a null field is still present.
Json ring_with(const char* key, Json value) {
    Json ring = {{"channelId", "3"},
                 {"toUserIds", {"5", "6", "5"}},
                 {"type", "video"},
                 {"codigo", "abc-def"},
                 {"base", "http://127.0.0.1:8080/meet"}};
    if (value.is_discarded()) {
        ring.erase(key);
    } else {
        ring[key] = std::move(value);
    }
    return Json::array({ring});
}

TEST(KorvelPayloads, ReadsARingAndDropsRepeatedCallees) {
    auto ring = CallRing::parse(ring_with("type", "audio"));
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->channel_id, 3);
    // 5, 6, 5 becomes 5, 6: the first mention keeps its place.
    EXPECT_EQ(ring->to_user_ids, (std::vector<std::int64_t>{5, 6}));
    EXPECT_EQ(ring->type, "audio");
    EXPECT_EQ(ring->codigo, "abc-def");
    EXPECT_EQ(ring->base, "http://127.0.0.1:8080/meet");
}

TEST(KorvelPayloads, RefusesMalformedRings) {
    Json too_many = Json::array();
    // The ids are distinct and one past the limit, so dropping repeats cannot bring the list back
    // under it.
    for (std::size_t i = 1; i <= kMaxCallees + 1; ++i) too_many.push_back(std::to_string(i));
    const std::vector<std::pair<const char*, Json>> cases = {
        {"channelId", Json(Json::value_t::discarded)},
        {"channelId", 3},
        {"toUserIds", Json::array()},
        {"toUserIds", "5"},
        {"toUserIds", Json::array({"5", 6})},
        {"toUserIds", too_many},
        {"type", "screen"},
        {"type", Json(Json::value_t::discarded)},
        {"codigo", ""},
        {"codigo", std::string(kMaxRoomCodeLength + 1, 'a')},
        {"base", Json::object()},
        {"base", std::string(kMaxServerAddressLength + 1, 'h')},
    };
    for (const auto& [key, value] : cases) {
        EXPECT_FALSE(CallRing::parse(ring_with(key, value))) << key << " = " << value.dump();
    }
    EXPECT_FALSE(CallRing::parse(Json::array({"3"})));
    EXPECT_FALSE(CallRing::parse(Json::array()));
}

TEST(KorvelPayloads, ReadsCancelsAndAnswers) {
    auto cancel = CallCancel::parse(Json::array({{{"channelId", "3"}, {"toUserIds", {"5"}}}}));
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->to_user_ids, std::vector<std::int64_t>{5});
    EXPECT_FALSE(CallCancel::parse(Json::array({{{"channelId", "3"}}})));

    auto answer = CallAnswer::parse(Json::array({{{"channelId", "3"}, {"toUserId", "9"}}}));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->channel_id, 3);
    EXPECT_EQ(answer->to_user_id, 9);
    EXPECT_FALSE(CallAnswer::parse(Json::array({{{"channelId", "3"}, {"toUserId", {"9"}}}})));
}

}  // namespace
}  // namespace korvel
