#include "modules/people/external_contacts.h"

#include <charconv>

namespace korvel::people {
namespace {

using storage::Connection;

constexpr std::string_view kColumns =
    "SELECT id, email, first_name, last_name, company, phone FROM external_contacts";
constexpr std::string_view kPrefix = "ext-";

ExternalContact contact_at(const storage::Statement& query) {
    return {query.int64_at(0), query.text_at(1), query.text_at(2),
            query.text_at(3),  query.text_at(4), query.text_at(5)};
}

}  // namespace

std::optional<ExternalContact> ExternalContacts::find(std::string_view email) {
    return db_.read([&](Connection& connection) -> std::optional<ExternalContact> {
        auto query = connection.prepare(std::string(kColumns) + " WHERE email = ?");
        if (!query.bind(1, email).step()) return std::nullopt;
        return contact_at(query);
    });
}

std::optional<ExternalContact> ExternalContacts::find(std::int64_t id) {
    return db_.read([&](Connection& connection) -> std::optional<ExternalContact> {
        auto query = connection.prepare(std::string(kColumns) + " WHERE id = ?");
        if (!query.bind(1, id).step()) return std::nullopt;
        return contact_at(query);
    });
}

bool ExternalContacts::add(const ExternalContact& contact) {
    return db_.write([&](Connection& connection) {
        auto insert = connection.prepare(
            "INSERT INTO external_contacts (email, first_name, last_name, company, phone) VALUES (?, ?, ?, "
            "?, ?)"
            " ON CONFLICT (email) DO NOTHING RETURNING id");
        const bool added = insert.bind(1, contact.email)
                               .bind(2, contact.first_name)
                               .bind(3, contact.last_name)
                               .bind(4, contact.company)
                               .bind(5, contact.phone)
                               .step();
        if (added) insert.run();
        return added;
    });
}

std::string external_id(std::int64_t id) { return std::string(kPrefix) + std::to_string(id); }

std::optional<std::int64_t> parse_external_id(std::string_view id) {
    if (!id.starts_with(kPrefix)) return std::nullopt;
    id.remove_prefix(kPrefix.size());
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), value);
    if (id.empty() || error != std::errc() || end != id.data() + id.size() || value <= 0) return std::nullopt;
    return value;
}

}  // namespace korvel::people
