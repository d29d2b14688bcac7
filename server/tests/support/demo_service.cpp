#include "support/demo_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <thread>

namespace korvel::testing {

DemoService::DemoService(std::vector<std::string> extra_args)
    : password_(random_password()), outbox_(dir_.path() / "outbox") {
    std::vector<std::string> args{
        "--listen",     "127.0.0.1:0",   "--database",      (dir_.path() / "k.db").string(),
        "--seed",       "demo",          "--demo-password", password_,
        "--outbox-dir", outbox_.string()};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    server_.emplace(args);
}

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
    std::ranges::stable_sort(messages, {},
                             [](const auto& m) { return m.at("createdAt").template get<std::int64_t>(); });
    return messages;
}

nlohmann::json DemoService::next_message_to(const std::string& to, std::size_t seen) const {
    for (int tries = 0; tries < 100; ++tries) {
        auto messages = messages_to(to);
        if (messages.size() > seen) return messages.back();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "no message to " << to;
    return nlohmann::json::object({{"text", ""}, {"channel", ""}});
}

std::string code_in(const nlohmann::json& message) {
    std::smatch match;
    const auto text = message.at("text").get<std::string>();
    if (!std::regex_search(text, match, std::regex(R"((\d{3}) (\d{3}) (\d{3}))"))) return {};
    return match[1].str() + match[2].str() + match[3].str();
}

std::string reset_token_in(const nlohmann::json& message) {
    std::smatch match;
    const auto text = message.at("text").get<std::string>();
    if (!std::regex_search(text, match, std::regex(R"(#token=([A-Za-z0-9_-]+))"))) return {};
    return match[1].str();
}

}  // namespace korvel::testing
