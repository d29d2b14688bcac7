#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct redisContext;

namespace korvel::storage {

// What a command answered: an integer, or strings (one for a string answer, several for an array of them).
struct RedisReply {
    long long integer = 0;
    std::vector<std::string> items;
};

// One blocking connection to Redis for short commands, shared by any threads, one command at a time. A
// failed command drops the connection and a later one connects again (not sooner than a second after a
// failed connection), so Redis coming back is picked up without a restart. Blocking: call it off the I/O
// threads.
class RedisClient {
  public:
    RedisClient(std::string host, std::uint16_t port);
    ~RedisClient();
    RedisClient(const RedisClient&) = delete;
    RedisClient& operator=(const RedisClient&) = delete;

    // Runs a command given as its words; nothing when Redis could not be reached or answered an error.
    std::optional<RedisReply> run(const std::vector<std::string>& words);

  private:
    struct ContextDeleter {
        void operator()(redisContext* context) const;
    };

    const std::string host_;
    const std::uint16_t port_;
    std::mutex mutex_;
    std::unique_ptr<redisContext, ContextDeleter> connection_;
    std::chrono::steady_clock::time_point retry_at_{};
    std::chrono::steady_clock::time_point report_at_{};
};

}  // namespace korvel::storage
