#pragma once

#include <utility>  // first: Boost 1.74 Asio uses std::exchange without including <utility>

#include <atomic>
#include <boost/asio/thread_pool.hpp>
#include <cstddef>
#include <memory>

#include "config/settings.h"
#include "outbound/message.h"

namespace korvel::outbound {

// Hands messages to their sender on a thread of its own, so a request never waits for a mail server and
// answers as fast whether or not a message goes out. At most `max_waiting` messages wait; more are dropped
// (and logged without their content). Failures are logged without the message's content.
class OutgoingQueue {
  public:
    OutgoingQueue(std::unique_ptr<Sender> email, std::unique_ptr<Sender> text,
                  std::size_t max_waiting = 1000);
    ~OutgoingQueue();
    OutgoingQueue(const OutgoingQueue&) = delete;
    OutgoingQueue& operator=(const OutgoingQueue&) = delete;

    void enqueue(Message message);

  private:
    std::unique_ptr<Sender> email_;
    std::unique_ptr<Sender> text_;
    const std::size_t max_waiting_;
    std::atomic<std::size_t> waiting_{0};
    boost::asio::thread_pool thread_{1};
};

// The senders the settings call for: SMTP for e-mail and the webhook for SMS and WhatsApp when configured,
// else the outbox folder; says once in the log which messages go to the outbox.
std::unique_ptr<OutgoingQueue> make_outgoing_queue(const config::Settings& settings);

}  // namespace korvel::outbound
