#pragma once

#include <string>
#include <string_view>

namespace korvel::outbound {

enum class Channel { email, sms, whatsapp };

std::string_view channel_name(Channel channel);

// One message to one person: an e-mail (with a subject) or a text message.
struct Message {
    Channel channel = Channel::email;
    std::string to;  // an e-mail address or a phone number
    std::string subject;
    std::string text;
};

// Sends one message; blocks (network or disk) and throws when it could not be handed over.
class Sender {
  public:
    virtual ~Sender() = default;
    virtual void send(const Message& message) = 0;
};

}  // namespace korvel::outbound
