#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Plain request and response values, so that only the server's connection code depends on the HTTP library.
namespace korvel::http {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Case-insensitive; the first header of that name wins.
std::optional<std::string_view> find_header(const HeaderList& headers, std::string_view name);

struct Endpoint {
    std::string address;  // "127.0.0.1", "::1"
    std::uint16_t port = 0;
};

// The two ends of the connection a request came on: who sent it, and the address of ours it reached.
struct ConnectionEnds {
    Endpoint peer;
    Endpoint local;
};

// A request body written to a file as it arrived (uploads too large to hold in memory). The file is removed
// when the last holder lets go, unless a handler moved it away first.
class SpooledBody {
  public:
    SpooledBody(std::filesystem::path file, std::uint64_t size) : file_(std::move(file)), size_(size) {}
    SpooledBody(const SpooledBody&) = delete;
    SpooledBody& operator=(const SpooledBody&) = delete;
    ~SpooledBody();

    const std::filesystem::path& file() const { return file_; }
    std::uint64_t size() const { return size_; }

  private:
    std::filesystem::path file_;
    std::uint64_t size_;
};

struct Request {
    std::string method;  // as received, e.g. "GET"
    std::string target;  // raw request target, e.g. "/api/korvel/me?x=1"
    HeaderList headers;
    std::string body;  // empty when the body was spooled
    std::shared_ptr<const SpooledBody> spooled;
    Endpoint peer;
    Endpoint local;

    std::string_view path() const;   // the target before any "?", not decoded
    std::string_view query() const;  // after the "?", empty when none
    std::optional<std::string_view> header(std::string_view name) const { return find_header(headers, name); }
};

// Part of a file, sent as a response body in pieces as the client reads them.
struct FileSlice {
    std::filesystem::path file;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

struct Response {
    int status = 200;
    HeaderList headers;
    std::string body;
    std::optional<FileSlice> file;  // instead of `body`

    // Replaces any header of the same name.
    void set_header(std::string_view name, std::string value);
    std::optional<std::string_view> header(std::string_view name) const { return find_header(headers, name); }
};

Response json_response(int status, const nlohmann::json& body);
// The error shape of every failure: {"error": message}.
Response error_response(int status, std::string_view message);
Response empty_response(int status);

}  // namespace korvel::http
