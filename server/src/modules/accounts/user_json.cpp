/*
 * Turns a user profile into the JSON clients receive and holds the small helpers for ids, names
 * and initials. The JSON forms build on one another: the summary is extended to the full user
 * record, and that to the signed-in user's record. A member added to a smaller form therefore
 * appears in the larger ones too.
 */
#include "modules/accounts/user_json.h"

#include <charconv>

#include "util/text.h"

namespace korvel::accounts {
namespace {

// The bytes of the first UTF-8 character, so that "Érica" gives "É" and not half of it.
std::string first_character(std::string_view word) {
    word = text::trim(word);
    if (word.empty()) return {};
    const auto lead = static_cast<unsigned char>(word.front());
    std::size_t length = 1;
    // The lead byte tells the length, tested from the highest range down. "É" starts with C3,
    // which is below E0 but not below C0, so 2 bytes are taken.
    if (lead >= 0xF0) {
        length = 4;
    } else if (lead >= 0xE0) {
        length = 3;
    } else if (lead >= 0xC0) {
        length = 2;
    }
    // The length is capped so that a character cut off at the end of the text yields only the
    // bytes there are.
    std::string character(word.substr(0, std::min(length, word.size())));
    if (character.size() == 1 && character[0] >= 'a' && character[0] <= 'z') character[0] -= 'a' - 'A';
    return character;
}

void put_if_present(nlohmann::json& object, const char* key, const std::string& value) {
    if (!value.empty()) object[key] = value;
}

}  // namespace

std::optional<std::int64_t> parse_user_id(std::string_view id) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), value);
    // from_chars stops at the first character that does not fit, so "42x" is caught by comparing
    // `end`. "-5" parses but fails the sign test, and a number too large for 64 bits sets `error`.
    if (id.empty() || error != std::errc() || end != id.data() + id.size() || value <= 0) return std::nullopt;
    return value;
}

std::string full_name(const UserProfile& user) {
    if (user.last_name.empty()) return user.first_name;
    return user.first_name + " " + user.last_name;
}

std::optional<std::string> display_name(AccountStore& accounts, std::int64_t user_id) {
    auto profile = accounts.find_user(user_id);
    if (!profile) return std::nullopt;
    return full_name(*profile);
}

std::string initials(std::string_view first_name, std::string_view last_name) {
    return first_character(first_name) + first_character(last_name);
}

nlohmann::json user_summary_json(const UserProfile& user) {
    return {{"id", std::to_string(user.id)}, {"name", full_name(user)}, {"email", user.email}};
}

nlohmann::json user_json(const UserProfile& user) {
    nlohmann::json json = user_summary_json(user);
    json["initials"] = initials(user.first_name, user.last_name);
    // Both an unset and an empty avatar leave the member out.
    if (user.avatar && !user.avatar->empty()) json["avatar"] = *user.avatar;
    json["presence"] = user.presence;
    // Presence and status text are sent even when empty, unlike the members below.
    json["statusText"] = user.status_text;
    put_if_present(json, "role", user.job_title);
    put_if_present(json, "department", user.department);
    put_if_present(json, "phone", user.phone);
    put_if_present(json, "company", user.company);
    return json;
}

nlohmann::json me_json(const UserProfile& user) {
    nlohmann::json json = user_json(user);
    json["permissions"] = user.permissions;
    json["roles"] = user.roles;
    return json;
}

}  // namespace korvel::accounts
