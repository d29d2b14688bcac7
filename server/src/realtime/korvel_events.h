#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "realtime/socket_server.h"

namespace korvel::realtime {

// The room of a conversation: the sockets of its members.
std::string conversation_room(std::int64_t conversation_id);

// How the service's domain modules push "korvel:" events. Each event carries `payload` as its one argument
// (none when the payload is null). Safe from any thread; it only queues the sends.
class KorvelEvents {
  public:
    explicit KorvelEvents(Namespace& nsp) : nsp_(nsp) {}

    // To the sockets of the conversation's members; `except` is left out (the sender, usually).
    void to_conversation(std::int64_t conversation_id, std::string_view event, Json payload,
                         const Socket* except = nullptr);
    // To every socket of these people.
    void to_users(const std::vector<std::int64_t>& user_ids, std::string_view event, Json payload);
    void to_everyone(std::string_view event, Json payload);
    // The person's open sockets join the conversation's room; call it once the membership is stored.
    void member_added(std::int64_t conversation_id, std::int64_t user_id);

  private:
    Namespace& nsp_;
};

}  // namespace korvel::realtime
