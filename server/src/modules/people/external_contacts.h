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
};

// The addresses outside the organisation that the service knows. Calls block (storage).
class ExternalContacts {
  public:
    explicit ExternalContacts(storage::Database& db) : db_(db) {}

    std::optional<ExternalContact> find(std::string_view email);
    std::optional<ExternalContact> find(std::int64_t id);
    // Adds the contact unless its address is known already; true when added.
    bool add(const ExternalContact& contact);

  private:
    storage::Database& db_;
};

// External people's ids are "ext-" and a number, apart from the organisation's.
std::string external_id(std::int64_t id);
std::optional<std::int64_t> parse_external_id(std::string_view id);

}  // namespace korvel::people
