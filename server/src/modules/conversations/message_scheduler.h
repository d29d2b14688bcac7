#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "modules/conversations/message_sender.h"

namespace korvel::conversations {

// Sends scheduled messages when they fall due, as their authors, with every effect of a send. Each one is
// taken and stored in the same transaction that marks it sent, so it goes out once, also across restarts
// and with several service nodes on one database. Runs on a thread of its own until destroyed.
class MessageScheduler {
  public:
    MessageScheduler(ConversationServices& services, MessageSender& sender);
    MessageScheduler(const MessageScheduler&) = delete;
    MessageScheduler& operator=(const MessageScheduler&) = delete;
    ~MessageScheduler();

    // Something new was scheduled: look again at what is due next.
    void wake();

  private:
    void run();
    // Sends what is due now; answers how many.
    std::size_t send_due();

    ConversationServices& services_;
    MessageSender& sender_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool woken_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace korvel::conversations
