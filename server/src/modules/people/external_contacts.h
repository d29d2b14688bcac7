#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "storage/database.h"

namespace korvel::people {

// Someone outside the organisation whom people may find by address (a supplier, a school's committee).
struct ExternalContact {
    std::int64_t id = 0;
    std::string email;  // normalised
    std::string first_name;
    std::string last_name;
    std::string company;
    std::string phone;
    std::string public_id{};  // what the service names them by; given when added
};

// The addresses outside the organisation that the service knows. Calls block (storage).
class ExternalContacts {
  public:
    explicit ExternalContacts(storage::Database& db) : db_(db) {}

    std::optional<ExternalContact> find(std::string_view email);
    std::optional<ExternalContact> find_by_public_id(std::string_view public_id);
    // Adds the contact unless its address is known already; true when added.
    bool add(const ExternalContact& contact);
    // Gives contacts stored before public ids existed one each.
    void give_missing_public_ids();

  private:
    storage::Database& db_;
};

// External people's ids are "ext-" and their public id, apart from the organisation's.
std::string external_id(const ExternalContact& contact);
// The public id inside an external person's id; none when it is not one.
std::optional<std::string> parse_external_id(std::string_view id);

}  // namespace korvel::people
