#include <optional>
#include <string>

#include "http/error_texts.h"
#include "http/json_body.h"
#include "http/query.h"
#include "modules/accounts/user_json.h"
#include "modules/people/bot_account.h"
#include "modules/people/org_chart.h"
#include "modules/people/routes.h"
#include "util/text.h"

namespace korvel::people {
namespace {

namespace asio = boost::asio;
using accounts::UserProfile;

constexpr std::size_t kMaxNameLength = 80;
constexpr std::size_t kMaxPhoneLength = 30;
constexpr std::string_view kNameRequired = "O nome é obrigatório.";
constexpr std::string_view kNameTooLong = "Nome e sobrenome devem ter no máximo 80 caracteres cada.";
constexpr std::string_view kBadPhone = "Telefone inválido. Use só números, espaços, +, parênteses e hífen.";

struct ProfileBody {
    accounts::ProfileChange change;

    static ProfileBody read(http::BodyReader& body) {
        ProfileBody profile;
        auto& change = profile.change;
        change.first_name = std::string(text::trim(body.text("firstName", kNameRequired)));
        change.last_name = std::string(text::trim(body.optional_text("lastName").value_or("")));
        // A profile saved without a phone has it cleared.
        change.phone = std::string(text::trim(body.optional_text("phone").value_or("")));
        if (change.first_name.empty()) body.fail(std::string(kNameRequired));
        if (change.first_name.size() > kMaxNameLength || change.last_name.size() > kMaxNameLength) {
            body.fail(std::string(kNameTooLong));
        }
        if (change.phone.size() > kMaxPhoneLength ||
            change.phone.find_first_not_of("0123456789 +()-") != std::string::npos) {
            body.fail(std::string(kBadPhone));
        }
        return profile;
    }
};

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

nlohmann::json detail_json(const UserProfile& person, const std::vector<UserProfile>& everyone) {
    auto json = accounts::user_json(person);
    auto reports = nlohmann::json::array();
    for (const auto& other : everyone) {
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

asio::awaitable<http::Response> list_users(http::RequestContext& context, const PeopleServices& services) {
    auto load = [&services] {
        auto users = nlohmann::json::array();
        for (const auto& person : services.accounts.list_users())
            users.push_back(accounts::user_json(person));
        users.push_back(bot_user_json());
        return users;
    };
    co_return http::json_response(200, co_await context.blocking(load));
}

asio::awaitable<http::Response> lookup(http::RequestContext& context, const PeopleServices& services) {
    const auto email =
        text::normalize_email(http::query_value(context.request.query(), "email").value_or(""));
    if (email.empty()) co_return http::empty_response(204);
    auto find = [&services, &email]() -> std::optional<nlohmann::json> {
        if (auto id = services.accounts.find_user_id(email)) {
            if (auto person = services.accounts.find_user(*id)) return accounts::user_json(*person);
        }
        if (auto contact = services.externals.find(email)) return external_json(*contact);
        return std::nullopt;
    };
    auto found = co_await context.blocking(find);
    if (!found) co_return http::empty_response(204);
    co_return http::json_response(200, *found);
}

asio::awaitable<http::Response> user_detail(http::RequestContext& context, const PeopleServices& services) {
    const auto& id = context.params.at("id");
    if (id == kBotId) {
        auto bot = bot_user_json();
        bot["reports"] = nlohmann::json::array();
        co_return http::json_response(200, bot);
    }
    const auto user_id = accounts::parse_user_id(id);
    const auto external = parse_external_id(id);
    auto load = [&services, user_id, external]() -> std::optional<nlohmann::json> {
        if (external) {
            auto contact = services.externals.find_by_public_id(*external);
            if (!contact) return std::nullopt;
            auto json = external_json(*contact);
            json["reports"] = nlohmann::json::array();
            return json;
        }
        if (!user_id) return std::nullopt;
        const auto everyone = services.accounts.list_users();
        for (const auto& person : everyone) {
            if (person.id == *user_id) return detail_json(person, everyone);
        }
        return std::nullopt;
    };
    auto detail = co_await context.blocking(load);
    // The person card reads an empty answer as "not found".
    if (!detail) co_return http::empty_response(204);
    co_return http::json_response(200, *detail);
}

asio::awaitable<http::Response> org(http::RequestContext& context, const PeopleServices& services) {
    auto load = [&services] { return org_nodes(services.accounts.list_users()); };
    co_return http::json_response(200, co_await context.blocking(load));
}

// The phone receives sign-in codes: changing it needs the password given again and tells the owner.
asio::awaitable<http::Response> update_me(http::RequestContext& context, const ProfileBody& body,
                                          const PeopleServices& services) {
    const auto id = context.user->id;
    auto current = [&services, id] { return services.accounts.find_user(id); };
    auto before = co_await context.blocking(current);
    if (!before) co_return http::error_response(401, http::texts::kSessionExpired);
    const bool new_phone = before->phone != body.change.phone;
    if (new_phone) {
        if (auto refused = accounts::unconfirmed(context)) co_return std::move(*refused);
    }
    auto save = [&services, &body, &before, id, new_phone]() -> std::optional<UserProfile> {
        if (!services.accounts.update_profile(id, body.change)) return std::nullopt;
        if (new_phone) {
            services.notices.changed(*before,
                                     body.change.phone.empty()
                                         ? "o telefone que recebe os códigos de acesso foi removido"
                                         : "o telefone que recebe os códigos de acesso foi alterado");
        }
        return services.accounts.find_user(id);
    };
    auto user = co_await context.blocking(save);
    if (!user) co_return http::error_response(401, http::texts::kSessionExpired);
    co_return http::json_response(200, accounts::me_json(*user));
}

}  // namespace

void add_people_routes(http::Router& router, const PeopleServices& services) {
    router.add({"GET", "/api/korvel/users", http::Access::signed_in(),
                [&services](http::RequestContext& context) { return list_users(context, services); }});
    router.add({"GET", "/api/korvel/users/lookup", http::Access::signed_in(),
                [&services](http::RequestContext& context) { return lookup(context, services); }});
    router.add({"GET", "/api/korvel/users/{id}", http::Access::signed_in(),
                [&services](http::RequestContext& context) { return user_detail(context, services); }});
    router.add({"GET", "/api/korvel/org", http::Access::signed_in(),
                [&services](http::RequestContext& context) { return org(context, services); }});
    router.add(
        {"POST", "/api/korvel/me", http::Access::signed_in(),
         http::with_body<ProfileBody>([&services](http::RequestContext& context, const ProfileBody& body) {
             return update_me(context, body, services);
         })});
}

}  // namespace korvel::people
