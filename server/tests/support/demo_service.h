#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/http_client.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

namespace korvel::testing {

// The demo person most tests act as.
inline const std::string kBruno = "bruno.costa@demo.korvel.test";

// The real service with the demo organisation in a folder of its own, its outgoing messages written to an
// outbox folder the test reads codes and links from, and the calls tests make to it as demo people (known by
// first name: "bruno", "mariana" …, or by e-mail address).
class DemoService {
  public:
    explicit DemoService(std::vector<std::string> extra_args = {});
    ~DemoService();

    // Stops the service and starts it again on the same database (a new port).
    void restart();
    const std::string& base_url() const { return server_->base_url(); }
    const std::string& url() const { return base_url(); }
    const std::string& password() const { return password_; }

    // The person's session token and user id (signed in once, then kept).
    const std::string& token(const std::string& person);
    std::string id(const std::string& person);
    // A new session of a demo person (password sign-in), by e-mail address.
    std::string sign_in(const std::string& email) const;

    // A call with the person's session ("" : without one); `body` is sent as JSON when not null.
    HttpResult call(const std::string& person, std::string_view method, const std::string& target,
                    const nlohmann::json& body = nullptr);
    // The same call, failing the test unless it answers 2xx; answers the JSON (null when empty).
    nlohmann::json ok(const std::string& person, std::string_view method, const std::string& target,
                      const nlohmann::json& body = nullptr);
    // The id of the conversation `person` sees listed under `name`.
    std::string conversation(const std::string& person, const std::string& name);

    // Calls with a given session token ("" : without one).
    HttpResult post(const std::string& path, const nlohmann::json& body, const std::string& token = {}) const;
    HttpResult get(const std::string& path, const std::string& token = {}) const;

    // The messages written to `to` so far, oldest first.
    std::vector<nlohmann::json> messages_to(const std::string& to) const;
    // The newest message to `to` after the first `seen` ones, waiting a few seconds for it.
    nlohmann::json next_message_to(const std::string& to, std::size_t seen) const;

  private:
    struct Session {
        std::string token;
        std::string id;
    };
    const Session& session(const std::string& person);

    std::vector<std::string> args_;
    TempDir dir_;
    std::string password_;
    std::filesystem::path outbox_;
    std::unique_ptr<ServerProcess> server_;
    std::map<std::string, Session> sessions_;
};

// The 9-digit code of a sign-in code message ("123 456 789" in its text).
std::string code_in(const nlohmann::json& message);
// The token of a reset link ("...#token=...").
std::string reset_token_in(const nlohmann::json& message);

}  // namespace korvel::testing
