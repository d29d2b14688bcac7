/*
 * Passes messages from request threads to a single worker thread, which sends them one after
 * another through the e-mail or the text sender. An atomic counter bounds the backlog.
 */
#include "outbound/outgoing_queue.h"

#include <spdlog/spdlog.h>

#include <boost/asio/post.hpp>

#include "outbound/outbox_sender.h"
#include "outbound/smtp_sender.h"
#include "outbound/webhook_sender.h"

namespace korvel::outbound {

// These names go into the log and into the JSON that the outbox and the webhook write, so readers
// of that JSON depend on them.
std::string_view channel_name(Channel channel) {
    switch (channel) {
        case Channel::email:
            return "email";
        case Channel::sms:
            return "sms";
        case Channel::whatsapp:
            return "whatsapp";
    }
    return "email";
}

OutgoingQueue::OutgoingQueue(std::unique_ptr<Sender> email, std::unique_ptr<Sender> text,
                             std::size_t max_waiting)
    : email_(std::move(email)), text_(std::move(text)), max_waiting_(max_waiting) {}

// Joining waits for messages already queued, so shutdown can take as long as sending them does.
// The senders must live until then.
OutgoingQueue::~OutgoingQueue() { thread_.join(); }

void OutgoingQueue::enqueue(Message message) {
    // Counting before testing keeps concurrent callers within the limit. With a limit of 1000, the
    // call that finds 1000 is undone and its message dropped. The count includes the message being
    // sent, as it falls only after send returns.
    if (waiting_.fetch_add(1) >= max_waiting_) {
        waiting_.fetch_sub(1);
        spdlog::error("outgoing {} dropped: too many messages waiting", channel_name(message.channel));
        return;
    }
    boost::asio::post(thread_, [this, message = std::move(message)] {
        // SMS and WhatsApp share the text sender.
        auto& sender = message.channel == Channel::email ? *email_ : *text_;
        try {
            sender.send(message);
        } catch (const std::exception& failure) {
            spdlog::error("outgoing {}: {}", channel_name(message.channel), failure.what());
        }
        waiting_.fetch_sub(1);
    });
}

std::unique_ptr<OutgoingQueue> make_outgoing_queue(const config::Settings& settings) {
    std::unique_ptr<Sender> email;
    std::unique_ptr<Sender> text;
    if (settings.smtp) {
        email = std::make_unique<SmtpSender>(*settings.smtp);
    }
    if (settings.text_webhook_url) {
        text = std::make_unique<WebhookSender>(*settings.text_webhook_url, settings.text_webhook_token);
    }
    // Either sender can fall back to the outbox on its own, so e-mail may use SMTP while texts go
    // to files.
    if (!email || !text) {
        spdlog::warn("no {} provider configured: those messages are written to {}",
                     !email && !text ? "e-mail or text message" : (!email ? "e-mail" : "text message"),
                     settings.outbox_dir.string());
        if (!email) email = std::make_unique<OutboxSender>(settings.outbox_dir);
        if (!text) text = std::make_unique<OutboxSender>(settings.outbox_dir);
    }
    return std::make_unique<OutgoingQueue>(std::move(email), std::move(text));
}

}  // namespace korvel::outbound
