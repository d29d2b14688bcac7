/*
 * Fills the account store with the demo organisation in a single pass over the list. Each person's
 * id is kept by e-mail as the loop goes, so that later entries can be linked to their manager. The
 * order of the list therefore matters: a manager has to come before the people who report to them.
 */
#include "modules/accounts/demo_seed.h"

#include <map>
#include <stdexcept>
#include <string>

#include "modules/accounts/demo_people.h"
#include "modules/accounts/passwords.h"

namespace korvel::seed {

std::size_t seed_demo(accounts::AccountStore& accounts, std::string_view password) {
    if (password.empty()) throw std::invalid_argument("the demo organisation needs a password");
    // Every demo account has the same password by design, so one hash serves them all (and keeps start-up
    // short).
    std::string password_hash;
    std::map<std::string_view, std::int64_t> ids;
    std::size_t added = 0;
    for (const auto& person : demo_people()) {
        if (auto existing = accounts.find_user_id(person.email)) {
            // People already present are remembered too, since someone added further down may
            // report to them.
            ids[person.email] = *existing;
            continue;
        }
        // Hashed on the first missing person only, so a run that adds nobody costs no hashing.
        if (password_hash.empty()) password_hash = accounts::hash_password(password);
        std::optional<std::int64_t> manager;
        if (!person.manager_email.empty()) {
            auto it = ids.find(person.manager_email);
            // Stopping here keeps a wrongly ordered list from creating a person without their
            // manager. An empty manager_email skips the lookup and leaves manager unset.
            if (it == ids.end()) throw std::logic_error("demo manager listed after a report");
            manager = it->second;
        }
        ids[person.email] = accounts.create_user(accounts::NewUser{
            .email = std::string(person.email),
            .first_name = std::string(person.first_name),
            .last_name = std::string(person.last_name),
            .job_title = std::string(person.job_title),
            .department = std::string(person.department),
            .phone = std::string(person.phone),
            .company = std::string(kDemoCompany),
            .manager_id = manager,
            .password_hash = password_hash,
            .roles = {person.roles.begin(), person.roles.end()},
            .permissions = {person.permissions.begin(), person.permissions.end()},
        });
        ++added;
    }
    return added;
}

}  // namespace korvel::seed
