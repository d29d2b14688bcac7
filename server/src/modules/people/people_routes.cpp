/*
 * Answers the directory's requests: the list of users, lookup by address, one person's card, the
 * chart and saving one's own profile. add_people_routes binds each path to a handler run on the
 * pool; the handlers read accounts and external contacts through the shared PeopleServices, add
 * the bot where it belongs and turn the result into JSON. Users, external contacts and the bot are
 * addressed through the same kind of text id, which detail_of tells apart. The handlers keep
 * nothing between requests.
 */
#include <optional>
#include <string>

#include "http/error_texts.h"
#include "http/json_body.h"
#include "http/pool_handlers.h"
#include "http/query.h"
#include "modules/accounts/user_json.h"
#include "modules/people/bot_account.h"
#include "modules/people/org_chart.h"
#include "modules/people/routes.h"
#include "util/text.h"

namespace korvel::people {
namespace {

using accounts::UserProfile;

constexpr std::size_t kMaxNameLength = 80;
constexpr std::size_t kMaxPhoneLength = 30;
constexpr std::string_view kNameRequired = "O nome é obrigatório.";
constexpr std::string_view kNameTooLong = "Nome e sobrenome devem ter no máximo 80 caracteres cada.";
constexpr std::string_view kBadPhone = "Telefone inválido. Use só números, espaços, +, parênteses e hífen.";

// The body of a profile save. Names and phone are trimmed before they are checked, so a first name
// made of spaces counts as missing and the limits apply to the trimmed text.
struct ProfileBody {
    accounts::ProfileChange change;

    static ProfileBody read(http::BodyReader& body, const nlohmann::json&) {
        ProfileBody profile;
        auto& change = profile.change;
        change.first_name = std::string(text::trim(body.text("firstName", kNameRequired)));
        // An absent last name becomes an empty one, which passes the checks: only the first name
        // is required.
        change.last_name = std::string(text::trim(body.optional_text("lastName").value_or("")));
        // A profile saved without a phone has it cleared.
        change.phone = std::string(text::trim(body.optional_text("phone").value_or("")));
        if (change.first_name.empty()) body.fail(std::string(kNameRequired));
        if (change.first_name.size() > kMaxNameLength || change.last_name.size() > kMaxNameLength) {
            body.fail(std::string(kNameTooLong));
        }
        // An empty phone passes both tests, as there is no character to object to. "+1 (2) 3-4"
        // passes too, while a dot or a letter anywhere is refused.
        if (change.phone.size() > kMaxPhoneLength ||
            change.phone.find_first_not_of("0123456789 +()-") != std::string::npos) {
            body.fail(std::string(kBadPhone));
        }
        return profile;
    }
};

// An outside contact has no presence of its own and is always shown as offline. Company and phone
// are left out when empty rather than sent as blank text.
nlohmann::json external_json(const ExternalContact& contact) {
    nlohmann::json json = {{"id", external_id(contact)},
                           {"name", contact.last_name.empty() ? contact.first_name
                                                              : contact.first_name + " " + contact.last_name},
                           {"email", contact.email},
                           {"initials", accounts::initials(contact.first_name, contact.last_name)},
                           {"presence", "offline"},
                           {"external", true}};
    if (!contact.company.empty()) json["company"] = contact.company;
    if (!contact.phone.empty()) json["phone"] = contact.phone;
    return json;
}

// Finds the reports and the manager in one pass, so everyone has to be the whole list, not a
// selection. A manager who is not in it adds no managerId or managerName here.
nlohmann::json detail_json(const UserProfile& person, const std::vector<UserProfile>& everyone) {
    auto json = accounts::user_json(person);
    auto reports = nlohmann::json::array();
    for (const auto& other : everyone) {
        // An empty manager_id never equals an id, so people without a manager drop out. The second
        // test keeps someone stored as their own manager out of their own reports.
        if (other.manager_id == person.id && other.id != person.id)
            reports.push_back(accounts::user_json(other));
        if (person.manager_id && other.id == *person.manager_id) {
            json["managerId"] = std::to_string(other.id);
            json["managerName"] = accounts::full_name(other);
        }
    }
    json["reports"] = std::move(reports);
    return json;
}

// The bot is appended after the accounts, so it comes last and is there even when the list is
// empty.
http::Response list_users(const PeopleServices& services) {
    auto users = nlohmann::json::array();
    for (const auto& person : services.accounts.list_users()) users.push_back(accounts::user_json(person));
    users.push_back(bot_user_json());
    return http::json_response(200, users);
}

// Accounts are searched before outside contacts, so an address known to both gives the user. A
// missing address becomes an empty one and is answered 204 before storage is read; an address
// found in neither place gets the same answer.
http::Response lookup(const http::RequestContext& context, const PeopleServices& services) {
    const auto email =
        text::normalize_email(http::query_value(context.request.query(), "email").value_or(""));
    if (email.empty()) return http::empty_response(204);
    if (auto id = services.accounts.find_user_id(email)) {
        if (auto person = services.accounts.find_user(*id))
            return http::json_response(200, accounts::user_json(*person));
    }
    if (auto contact = services.externals.find(email))
        return http::json_response(200, external_json(*contact));
    return http::empty_response(204);
}

// The bot's id and external ids are recognised first, and what remains must parse as a user id.
// Every kind of person gets a reports array, empty for the bot and for contacts, so the client can
// read that member without asking which kind it has.
std::optional<nlohmann::json> detail_of(const std::string& id, const PeopleServices& services) {
    if (id == kBotId) {
        auto bot = bot_user_json();
        bot["reports"] = nlohmann::json::array();
        return bot;
    }
    if (const auto external = parse_external_id(id)) {
        auto contact = services.externals.find_by_public_id(*external);
        if (!contact) return std::nullopt;
        auto json = external_json(*contact);
        json["reports"] = nlohmann::json::array();
        return json;
    }
    const auto user_id = accounts::parse_user_id(id);
    if (!user_id) return std::nullopt;
    // The whole list is loaded rather than one profile because detail_json needs it for the
    // reports and the manager's name.
    const auto everyone = services.accounts.list_users();
    for (const auto& person : everyone) {
        if (person.id == *user_id) return detail_json(person, everyone);
    }
    return std::nullopt;
}

// The phone receives sign-in codes: changing it needs the password given again and tells the owner.
http::Response update_me(const http::RequestContext& context, const ProfileBody& body,
                         const PeopleServices& services) {
    const auto id = context.user->id;
    const auto before = services.accounts.find_user(id);
    if (!before) return http::error_response(401, http::texts::kSessionExpired);
    // Compared with the trimmed phone from the body: sending the stored number again asks for no
    // password, while leaving the phone out counts as a change if one is stored.
    const bool new_phone = before->phone != body.change.phone;
    if (new_phone) {
        // Has to come before update_profile, so that a refusal leaves the whole save unwritten,
        // the names included.
        if (auto refused = accounts::unconfirmed(context)) return std::move(*refused);
    }
    if (!services.accounts.update_profile(id, body.change))
        return http::error_response(401, http::texts::kSessionExpired);
    if (new_phone) {
        // Sent only once the write has succeeded, and with the profile read before it, which still
        // holds the old phone.
        services.notices.changed(*before, body.change.phone.empty()
                                              ? "o telefone que recebe os códigos de acesso foi removido"
                                              : "o telefone que recebe os códigos de acesso foi alterado");
    }
    // Read again so that the answer shows the profile as stored, not as sent.
    const auto user = services.accounts.find_user(id);
    if (!user) return http::error_response(401, http::texts::kSessionExpired);
    return http::json_response(200, accounts::me_json(*user));
}

}  // namespace

// The handlers capture services by reference, so it must live as long as the router can call them.
void add_people_routes(http::Router& router, const PeopleServices& services) {
    router.add({"GET", "/api/korvel/users", http::Access::signed_in(),
                http::on_pool([&services](http::RequestContext&) { return list_users(services); })});
    router.add(
        {"GET", "/api/korvel/users/lookup", http::Access::signed_in(),
         http::on_pool([&services](http::RequestContext& context) { return lookup(context, services); })});
    router.add({"GET", "/api/korvel/users/{id}", http::Access::signed_in(),
                http::on_pool([&services](http::RequestContext& context) {
                    auto detail = detail_of(context.params.at("id"), services);
                    // The person card reads an empty answer as "not found".
                    if (!detail) return http::empty_response(204);
                    return http::json_response(200, *detail);
                })});
    router.add({"GET", "/api/korvel/org", http::Access::signed_in(),
                http::on_pool([&services](http::RequestContext&) {
                    return http::json_response(200, org_nodes(services.accounts.list_users()));
                })});
    router.add(
        {"POST", "/api/korvel/me", http::Access::signed_in(),
         http::on_pool_with<ProfileBody>([&services](http::RequestContext& context, const ProfileBody& body) {
             return update_me(context, body, services);
         })});
}

}  // namespace korvel::people
