#pragma once

#include <string>

#include "outbound/message.h"

namespace korvel::outbound {

// Text messages (SMS, WhatsApp) through a provider's HTTP endpoint: POST {"channel", "to", "text"} as JSON,
// with "Authorization: Bearer <token>" when a token is set. Any 2xx answer counts as sent.
class WebhookSender final : public Sender {
  public:
    WebhookSender(std::string url, std::string token) : url_(std::move(url)), token_(std::move(token)) {}
    void send(const Message& message) override;

  private:
    std::string url_;
    std::string token_;
};

}  // namespace korvel::outbound
