#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace korvel::testing {

struct HttpResult {
    int status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;

    nlohmann::json json() const { return nlohmann::json::parse(body); }
    std::string header(const std::string& lower_case_name) const;
};

using Headers = std::map<std::string, std::string>;

// One kept-alive connection to the service.
class HttpConnection {
  public:
    // `from`: the local address to connect from ("127.0.0.2"), so a test can play several clients.
    explicit HttpConnection(const std::string& base_url, const std::string& from = {});
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    HttpResult send(std::string_view method, std::string_view target, std::string_view body = {},
                    const Headers& headers = {});

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// A new connection per request.
HttpResult http_request(const std::string& base_url, std::string_view method, std::string_view target,
                        std::string_view body = {}, const Headers& headers = {});
// A JSON POST over a new connection from a given local address.
HttpResult post_from(const std::string& from, const std::string& base_url, std::string_view target,
                     const nlohmann::json& body);

}  // namespace korvel::testing
