#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "support/http_client.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

namespace korvel::testing {

// The real service with the demo organisation, its outgoing messages written to an outbox folder the test
// reads codes and links from.
class DemoService {
  public:
    explicit DemoService(std::vector<std::string> extra_args = {});

    const std::string& url() const { return server_->base_url(); }
    const std::string& password() const { return password_; }

    HttpResult post(const std::string& path, const nlohmann::json& body, const std::string& token = {}) const;
    HttpResult get(const std::string& path, const std::string& token = {}) const;
    // A session token of a demo person (password sign-in).
    std::string sign_in(const std::string& email) const;

    // The messages written to `to` so far, oldest first.
    std::vector<nlohmann::json> messages_to(const std::string& to) const;
    // The newest message to `to` after the first `seen` ones, waiting a few seconds for it.
    nlohmann::json next_message_to(const std::string& to, std::size_t seen) const;

  private:
    TempDir dir_;
    std::string password_;
    std::filesystem::path outbox_;
    std::optional<ServerProcess> server_;
};

// The 9-digit code of a sign-in code message ("123 456 789" in its text).
std::string code_in(const nlohmann::json& message);
// The token of a reset link ("...#token=...").
std::string reset_token_in(const nlohmann::json& message);

}  // namespace korvel::testing
