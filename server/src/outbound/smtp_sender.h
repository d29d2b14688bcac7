#pragma once

#include <cstdint>
#include <string>

#include "config/settings.h"
#include "outbound/message.h"

namespace korvel::outbound {

using config::SmtpSettings;
using config::SmtpTls;

// E-mail through an SMTP relay (plain text, UTF-8).
class SmtpSender final : public Sender {
  public:
    explicit SmtpSender(SmtpSettings settings) : settings_(std::move(settings)) {}
    void send(const Message& message) override;

  private:
    SmtpSettings settings_;
};

// The message as sent: headers (the subject encoded for non-ASCII text) and the body with CRLF line ends.
std::string smtp_payload(const std::string& from, const Message& message, std::int64_t now_ms);

}  // namespace korvel::outbound
