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
    explicit HttpConnection(const std::string& base_url);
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

}  // namespace korvel::testing
