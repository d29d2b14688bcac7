#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "realtime/socket_server.h"

namespace korvel::channel {

// The personal room of a user: every socket that user has open, in any window.
std::string user_room(std::int64_t user_id);
// The room of a conversation: the sockets of its members.
std::string conversation_room(std::int64_t conversation_id);

using realtime::Json;

// How the service's domain modules push "korvel:" events. Each event carries `payload` as its one argument
// (none when the payload is null). Safe from any thread; it only queues the sends.
class KorvelEvents {
  public:
    explicit KorvelEvents(realtime::Namespace& nsp) : nsp_(nsp) {}

    // To the sockets of the conversation's members; `except` is left out (the sender, usually).
    void to_conversation(std::int64_t conversation_id, std::string_view event, Json payload,
                         const realtime::Socket* except = nullptr);
    // To every socket of these people.
    void to_users(const std::vector<std::int64_t>& user_ids, std::string_view event, Json payload);
    void to_everyone(std::string_view event, Json payload);

  private:
    realtime::Namespace& nsp_;
};

}  // namespace korvel::channel
