#pragma once

#include <filesystem>

#include "outbound/message.h"

namespace korvel::outbound {

// Writes each message as one JSON file into a folder instead of sending it: where no mail or text provider is
// configured, an operator (or a test) reads the codes and links there. Each file appears whole (written
// beside, then renamed).
class OutboxSender final : public Sender {
  public:
    explicit OutboxSender(std::filesystem::path folder);
    void send(const Message& message) override;

  private:
    std::filesystem::path folder_;
};

}  // namespace korvel::outbound
