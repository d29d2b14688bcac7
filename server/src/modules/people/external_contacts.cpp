#include "modules/people/external_contacts.h"

#include <algorithm>
#include <vector>

#include "modules/conversations/capability_tokens.h"

namespace korvel::people {
namespace {

using storage::Connection;

constexpr std::string_view kColumns =
    "SELECT id, public_id, email, first_name, last_name, company, phone FROM external_contacts";
constexpr std::string_view kPrefix = "ext-";

ExternalContact contact_at(const storage::Statement& query) {
    return {.id = query.int64_at(0),
            .email = query.text_at(2),
            .first_name = query.text_at(3),
            .last_name = query.text_at(4),
            .company = query.text_at(5),
            .phone = query.text_at(6),
            .public_id = query.optional_text_at(1).value_or("")};
}

}  // namespace

std::optional<ExternalContact> ExternalContacts::find(std::string_view email) {
    return db_.read([&](Connection& connection) -> std::optional<ExternalContact> {
        auto query = connection.prepare(std::string(kColumns) + " WHERE email = ?");
        if (!query.bind(1, email).step()) return std::nullopt;
        return contact_at(query);
    });
}

std::optional<ExternalContact> ExternalContacts::find_by_public_id(std::string_view public_id) {
    return db_.read([&](Connection& connection) -> std::optional<ExternalContact> {
        auto query = connection.prepare(std::string(kColumns) + " WHERE public_id = ?");
        if (!query.bind(1, public_id).step()) return std::nullopt;
        return contact_at(query);
    });
}

void ExternalContacts::give_missing_public_ids() {
    db_.write([&](Connection& connection) {
        std::vector<std::int64_t> missing;
        auto query = connection.prepare("SELECT id FROM external_contacts WHERE public_id IS NULL");
        while (query.step()) missing.push_back(query.int64_at(0));
        for (const auto id : missing) {
            connection.prepare("UPDATE external_contacts SET public_id = ? WHERE id = ?")
                .bind_all(conversations::random_token(), id)
                .run();
        }
    });
}

bool ExternalContacts::add(const ExternalContact& contact) {
    return db_.write([&](Connection& connection) {
        auto insert = connection.prepare(
            "INSERT INTO external_contacts (public_id, email, first_name, last_name, company, phone)"
            " VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (email) DO NOTHING RETURNING id");
        return insert
            .bind_all(conversations::random_token(), contact.email, contact.first_name, contact.last_name,
                      contact.company, contact.phone)
            .found();
    });
}

std::string external_id(const ExternalContact& contact) { return std::string(kPrefix) + contact.public_id; }

std::optional<std::string> parse_external_id(std::string_view id) {
    if (!id.starts_with(kPrefix)) return std::nullopt;
    id.remove_prefix(kPrefix.size());
    const bool token = id.size() == 64 && std::ranges::all_of(id, [](char c) {
                           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
                       });
    if (!token) return std::nullopt;
    return std::string(id);
}

}  // namespace korvel::people
