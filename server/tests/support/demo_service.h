#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/http_client.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

namespace korvel::testing {

// The real service with the demo organisation in a folder of its own, and the calls tests make to it as
// demo people (known by first name: "bruno", "mariana" …).
class DemoService {
  public:
    explicit DemoService(std::vector<std::string> extra_args = {});
    ~DemoService();

    // Stops the service and starts it again on the same database (a new port).
    void restart();
    const std::string& base_url() const { return server_->base_url(); }

    // The person's session token and user id (signed in once, then kept).
    const std::string& token(const std::string& person);
    std::string id(const std::string& person);

    // A call with the person's session ("" : without one); `body` is sent as JSON when not null.
    HttpResult call(const std::string& person, std::string_view method, const std::string& target,
                    const nlohmann::json& body = nullptr);
    // The same call, failing the test unless it answers 2xx; answers the JSON (null when empty).
    nlohmann::json ok(const std::string& person, std::string_view method, const std::string& target,
                      const nlohmann::json& body = nullptr);
    // The id of the conversation `person` sees listed under `name`.
    std::string conversation(const std::string& person, const std::string& name);

  private:
    struct Session {
        std::string token;
        std::string id;
    };
    const Session& session(const std::string& person);

    std::vector<std::string> args_;
    TempDir dir_;
    std::string password_;
    std::unique_ptr<ServerProcess> server_;
    std::map<std::string, Session> sessions_;
};

}  // namespace korvel::testing
