#include "storage/redis_client.h"

#include <hiredis/hiredis.h>
#include <spdlog/spdlog.h>

namespace korvel::storage {
namespace {

constexpr timeval kConnectTimeout{1, 0};
constexpr timeval kReplyTimeout{2, 0};
// After a failed connection, commands fail at once for this long instead of each waiting for a connection
// of its own: callers may hold a database transaction meanwhile.
constexpr auto kPauseAfterFailure = std::chrono::seconds(1);
// One line in the log per this long while Redis stays unreachable.
constexpr auto kReportInterval = std::chrono::seconds(10);

struct ReplyDeleter {
    void operator()(redisReply* reply) const { freeReplyObject(reply); }
};

}  // namespace

void RedisClient::ContextDeleter::operator()(redisContext* context) const { redisFree(context); }

RedisClient::RedisClient(std::string host, std::uint16_t port) : host_(std::move(host)), port_(port) {}

RedisClient::~RedisClient() = default;

std::optional<RedisReply> RedisClient::run(const std::vector<std::string>& words) {
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    for (const auto& word : words) {
        argv.push_back(word.data());
        lengths.push_back(word.size());
    }
    std::lock_guard lock(mutex_);
    std::unique_ptr<redisReply, ReplyDeleter> reply;
    // A connection kept from before Redis restarted fails on first use: one more try on a new one.
    for (int attempt = 0; attempt < 2 && !reply; ++attempt) {
        const bool kept = connection_ != nullptr;
        if (!connection_) {
            const auto now = std::chrono::steady_clock::now();
            if (now < retry_at_) return std::nullopt;
            connection_.reset(redisConnectWithTimeout(host_.c_str(), port_, kConnectTimeout));
            if (!connection_ || connection_->err) {
                connection_.reset();
                retry_at_ = now + kPauseAfterFailure;
                if (now >= report_at_) {
                    spdlog::warn("redis at {}:{} unreachable; answering without it", host_, port_);
                    report_at_ = now + kReportInterval;
                }
                return std::nullopt;
            }
            redisSetTimeout(connection_.get(), kReplyTimeout);
            redisEnableKeepAlive(connection_.get());
        }
        reply.reset(static_cast<redisReply*>(
            redisCommandArgv(connection_.get(), static_cast<int>(argv.size()), argv.data(), lengths.data())));
        if (!reply) {
            connection_.reset();  // the connection is in an unknown state after a failed exchange
            if (!kept) return std::nullopt;
        }
    }
    if (!reply) return std::nullopt;
    RedisReply answer;
    switch (reply->type) {
        case REDIS_REPLY_INTEGER:
            answer.integer = reply->integer;
            break;
        case REDIS_REPLY_STRING:
        case REDIS_REPLY_STATUS:
            answer.items.emplace_back(reply->str, reply->len);
            break;
        case REDIS_REPLY_ARRAY:
            for (std::size_t i = 0; i < reply->elements; ++i) {
                const auto* item = reply->element[i];
                if (item->type == REDIS_REPLY_STRING) answer.items.emplace_back(item->str, item->len);
            }
            break;
        case REDIS_REPLY_ERROR:
            spdlog::warn("redis refused {}: {}", words.empty() ? "" : words.front(),
                         std::string_view(reply->str, reply->len));
            return std::nullopt;
        default:
            break;
    }
    return answer;
}

}  // namespace korvel::storage
