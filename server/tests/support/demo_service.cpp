/*
 * Runs a server on a temporary folder seeded with the demo organisation and gives tests short ways
 * to call it. The constructor goes through restart(), which builds the command line and forgets
 * the kept sessions. call() and ok() take a person, sign in through session() on first use and
 * reuse the token afterwards, while post(), get() and sign_in() leave the kept sessions alone.
 * Outgoing messages are read back from JSON files in the outbox folder, and code_in() and
 * reset_token_in() take the code or the token out of their text.
 */
#include "support/demo_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <thread>

#include "support/eventually.h"

namespace korvel::testing {
namespace {

// Built on the first call and kept until the program ends, so the reference stays valid. session()
// takes a name that is not in here as an e-mail address.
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

// Members are set up in the order the class declares them, so dir_ exists before outbox_ is
// derived from it. The password is made once and kept, so a restart seeds with the same one.
DemoService::DemoService(std::vector<std::string> extra_args)
    : args_(std::move(extra_args)), password_(random_password()), outbox_(dir_.path() / "outbox") {
    restart();
}

// Stops the server while the folder it works in still exists, as dir_ is destroyed only after this
// body.
DemoService::~DemoService() {
    if (server_) server_->stop();
}

void DemoService::restart() {
    // The old server has to be down before the new one opens the same database.
    if (server_) server_->stop();
    server_.reset();
    std::vector<std::string> args = {
        "--listen",     "127.0.0.1:0",   "--database",      (dir_.path() / "k.db").string(),
        "--seed",       "demo",          "--demo-password", password_,
        "--outbox-dir", outbox_.string()};
    args.insert(args.end(), args_.begin(), args_.end());
    server_ = std::make_unique<ServerProcess>(args);
    // The next call by each person signs in again. References handed out earlier by token() end
    // here.
    sessions_.clear();
}

const DemoService::Session& DemoService::session(const std::string& person) {
    // Sessions are kept under the name as given, so "bruno" and his full address get one each.
    // Adding to a std::map does not move its entries, so references stay valid until restart().
    if (auto found = sessions_.find(person); found != sessions_.end()) return found->second;
    const auto known = demo_emails().find(person);
    const auto email = known == demo_emails().end() ? person : known->second;
    auto result = post("/api/membership/auth/login", {{"username", email}, {"password", password_}});
    // Throws, where an EXPECT would let the test go on without a token.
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
    // A null body is sent as no bytes at all, not as the JSON text "null".
    return http_request(base_url(), method, target, body.is_null() ? "" : body.dump(), headers);
}

nlohmann::json DemoService::ok(const std::string& person, std::string_view method, const std::string& target,
                               const nlohmann::json& body) {
    auto result = call(person, method, target, body);
    // EXPECT records the failure and goes on, so the caller can still be handed the body of a
    // refused call.
    EXPECT_GE(result.status, 200) << method << " " << target << ": " << result.body;
    EXPECT_LT(result.status, 300) << method << " " << target << ": " << result.body;
    if (result.body.empty() || result.status == 204) return nullptr;
    return result.json();
}

std::string DemoService::conversation(const std::string& person, const std::string& name) {
    // Names are those this person sees, and the first match wins. A direct conversation has
    // another name for each side.
    for (const auto& channel : ok(person, "GET", "/api/korvel/channels"))
        if (channel.at("name") == name) return channel.at("id").get<std::string>();
    throw std::runtime_error(person + " sees no conversation named " + name);
}

// Unlike call(), a null body here is sent as the text "null".
HttpResult DemoService::post(const std::string& path, const nlohmann::json& body,
                             const std::string& token) const {
    Headers headers{{"Content-Type", "application/json"}};
    if (!token.empty()) headers["Authorization"] = "Bearer " + token;
    return http_request(url(), "POST", path, body.dump(), headers);
}

HttpResult DemoService::get(const std::string& path, const std::string& token) const {
    Headers headers;
    if (!token.empty()) headers["Authorization"] = "Bearer " + token;
    return http_request(url(), "GET", path, {}, headers);
}

std::string DemoService::sign_in(const std::string& email) const {
    auto answer = post("/api/membership/auth/login", {{"username", email}, {"password", password_}});
    EXPECT_EQ(answer.status, 200) << answer.body;
    return answer.json().at("data").at("access_token").get<std::string>();
}

std::vector<nlohmann::json> DemoService::messages_to(const std::string& to) const {
    std::vector<std::filesystem::path> files;
    // No folder counts as no messages yet, so a test may ask before the first one is written.
    if (std::filesystem::exists(outbox_)) {
        for (const auto& entry : std::filesystem::directory_iterator(outbox_)) {
            if (entry.path().extension() == ".json") files.push_back(entry.path());
        }
    }
    std::vector<nlohmann::json> messages;
    for (const auto& file : files) {
        auto message = nlohmann::json::parse(std::ifstream(file));
        if (message.at("to") == to) messages.push_back(std::move(message));
    }
    // A directory is listed in no promised order, so the time in each message decides. Messages
    // with equal times stay in the order they were read.
    std::ranges::stable_sort(messages, {},
                             [](const auto& m) { return m.at("createdAt").template get<std::int64_t>(); });
    return messages;
}

// Take `seen` from messages_to() before the step that sends: with 2 seen, this waits for a third.
// If several have arrived by then, the newest is answered.
nlohmann::json DemoService::next_message_to(const std::string& to, std::size_t seen) const {
    std::vector<nlohmann::json> messages;
    if (eventually([&] {
            // Fills the outer list, so the answer comes from the same reading that ended the wait.
            messages = messages_to(to);
            return messages.size() > seen;
        })) {
        return messages.back();
    }
    ADD_FAILURE() << "no message to " << to;
    // Has the text field that code_in() and reset_token_in() read, so the test fails by the line
    // above and not by an exception.
    return nlohmann::json::object({{"text", ""}, {"channel", ""}});
}

// Joins the three groups without their spaces: "123 456 789" gives "123456789". Empty when the
// text has no such code.
std::string code_in(const nlohmann::json& message) {
    std::smatch match;
    const auto text = message.at("text").get<std::string>();
    if (!std::regex_search(text, match, std::regex(R"((\d{3}) (\d{3}) (\d{3}))"))) return {};
    return match[1].str() + match[2].str() + match[3].str();
}

// The token ends at the first character that is not a letter, a digit, "_" or "-": "#token=ab_9-x
// now" gives "ab_9-x". Empty when there is no link.
std::string reset_token_in(const nlohmann::json& message) {
    std::smatch match;
    const auto text = message.at("text").get<std::string>();
    if (!std::regex_search(text, match, std::regex(R"(#token=([A-Za-z0-9_-]+))"))) return {};
    return match[1].str();
}

}  // namespace korvel::testing
