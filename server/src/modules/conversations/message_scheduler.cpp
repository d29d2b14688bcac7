/*
 * Runs one background thread that sends messages whose time has come. Each round stores a batch in
 * a write transaction, announces it afterwards, then sleeps until the next due time or until
 * `wake` or the destructor sets a flag and notifies. `mutex_` guards only the two flags and is
 * released while a round works, so `wake` does not wait for the database.
 */
#include "modules/conversations/message_scheduler.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>

#include "util/clock.h"

namespace korvel::conversations {
namespace {

constexpr std::size_t kBatch = 50;
// Looked at again at least this often (another node may have scheduled something).
constexpr std::int64_t kLongestSleepMs = 30'000;
constexpr std::int64_t kRetryAfterFailureMs = 5'000;

struct Delivery {
    std::int64_t message_id = 0;
    OutgoingMessage message;
};

}  // namespace

// `thread_` is declared last, so the mutex, condition variable and flags exist before `run`
// touches them.
MessageScheduler::MessageScheduler(ConversationServices& services, MessageSender& sender)
    : services_(services), sender_(sender), thread_([this] { run(); }) {}

MessageScheduler::~MessageScheduler() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void MessageScheduler::wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    changed_.notify_all();
}

std::size_t MessageScheduler::send_due() {
    auto deliveries = services_.database.write([this](storage::Connection&) {
        std::vector<Delivery> sent;
        for (const auto& entry : services_.scheduled.due(now_ms(), kBatch)) {
            OutgoingMessage message{.conversation_id = entry.conversation_id,
                                    .author_id = entry.user_id,
                                    .text = entry.text,
                                    .mention_ids = entry.mention_ids};
            auto outcome = sender_.store(message);
            if (!outcome.message) {
                // A refusal, say because the author has left the conversation, marks this entry
                // failed and lets the rest of the batch go on.
                services_.scheduled.finish(entry.id, kScheduledFailed, std::nullopt);
                continue;
            }
            services_.scheduled.finish(entry.id, kScheduledSent, outcome.message->id);
            sent.push_back({outcome.message->id, std::move(message)});
        }
        return sent;
    });
    const auto links = services_.address.links();
    for (const auto& delivery : deliveries) {
        if (auto record = services_.messages.find(delivery.message_id))
            sender_.announce(*record, delivery.message, links);
    }
    return deliveries.size();
}

void MessageScheduler::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        lock.unlock();
        std::int64_t sleep_ms = kLongestSleepMs;
        try {
            while (send_due() == kBatch) {
            }
            // An overdue entry clamps to 0 and starts the next round at once. This matters when a
            // full batch had refusals: 49 sent out of 50 already ends the loop above.
            if (auto next = services_.scheduled.next_due())
                sleep_ms = std::clamp<std::int64_t>(*next - now_ms(), 0, kLongestSleepMs);
        } catch (const std::exception& failure) {
            spdlog::warn("scheduled messages not sent: {}", failure.what());
            sleep_ms = kRetryAfterFailureMs;
        }
        lock.lock();
        // The predicate catches a `wake` that came while the lock was released, when nobody was
        // waiting for its notification.
        changed_.wait_for(lock, std::chrono::milliseconds(sleep_ms), [this] { return woken_ || stopping_; });
        woken_ = false;
    }
}

}  // namespace korvel::conversations
