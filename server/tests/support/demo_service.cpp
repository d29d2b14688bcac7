#include "support/demo_service.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace korvel::testing {
namespace {

const std::map<std::string, std::string>& demo_emails() {
    static const std::map<std::string, std::string> emails = {
        {"bruno", "bruno.costa@demo.korvel.test"},      {"juliana", "juliana.souza@demo.korvel.test"},
        {"camila", "camila.ferreira@demo.korvel.test"}, {"lucas", "lucas.oliveira@demo.korvel.test"},
        {"mariana", "mariana.lopes@demo.korvel.test"},  {"gustavo", "gustavo.pereira@demo.korvel.test"},
        {"helena", "helena.duarte@demo.korvel.test"},   {"ricardo", "ricardo.almeida@demo.korvel.test"},
    };
    return emails;
}

}  // namespace

DemoService::DemoService(std::vector<std::string> extra_args)
    : args_(std::move(extra_args)), password_(random_password()) {
    restart();
}

DemoService::~DemoService() {
    if (server_) server_->stop();
}

void DemoService::restart() {
    if (server_) server_->stop();
    server_.reset();
    std::vector<std::string> args = {
        "--listen", "127.0.0.1:0", "--database",      (dir_.path() / "k.db").string(),
        "--seed",   "demo",        "--demo-password", password_};
    args.insert(args.end(), args_.begin(), args_.end());
    server_ = std::make_unique<ServerProcess>(args);
    sessions_.clear();
}

const DemoService::Session& DemoService::session(const std::string& person) {
    if (auto found = sessions_.find(person); found != sessions_.end()) return found->second;
    auto result =
        http_request(base_url(), "POST", "/api/membership/auth/login",
                     nlohmann::json{{"username", demo_emails().at(person)}, {"password", password_}}.dump(),
                     {{"Content-Type", "application/json"}});
    if (result.status != 200) throw std::runtime_error("cannot sign in as " + person + ": " + result.body);
    const auto data = result.json().at("data");
    return sessions_[person] = {data.at("access_token").get<std::string>(),
                                data.at("user").at("id").get<std::string>()};
}

const std::string& DemoService::token(const std::string& person) { return session(person).token; }

std::string DemoService::id(const std::string& person) { return session(person).id; }

HttpResult DemoService::call(const std::string& person, std::string_view method, const std::string& target,
                             const nlohmann::json& body) {
    Headers headers = {{"Content-Type", "application/json"}};
    if (!person.empty()) headers["Authorization"] = "Bearer " + token(person);
    return http_request(base_url(), method, target, body.is_null() ? "" : body.dump(), headers);
}

nlohmann::json DemoService::ok(const std::string& person, std::string_view method, const std::string& target,
                               const nlohmann::json& body) {
    auto result = call(person, method, target, body);
    EXPECT_GE(result.status, 200) << method << " " << target << ": " << result.body;
    EXPECT_LT(result.status, 300) << method << " " << target << ": " << result.body;
    if (result.body.empty() || result.status == 204) return nullptr;
    return result.json();
}

std::string DemoService::conversation(const std::string& person, const std::string& name) {
    for (const auto& channel : ok(person, "GET", "/api/korvel/channels"))
        if (channel.at("name") == name) return channel.at("id").get<std::string>();
    throw std::runtime_error(person + " sees no conversation named " + name);
}

}  // namespace korvel::testing
