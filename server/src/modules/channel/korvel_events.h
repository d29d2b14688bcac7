#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "realtime/socket_server.h"
#include "storage/database.h"

namespace korvel::channel {

// The personal room of a user: every socket that user has open, in any window.
std::string user_room(std::int64_t user_id);
// The room of a conversation: the sockets of its members.
std::string conversation_room(std::int64_t conversation_id);

using realtime::Json;

// How the service's domain modules push "korvel:" events. Each event carries `payload` as its one argument
// (none when the payload is null). Safe from any thread; it only queues the sends. An event sent inside a
// transaction of `database` goes out when it commits, and not at all when it rolls back: nobody hears of a
// change before it can be read, or of one that never happened.
class KorvelEvents {
  public:
    KorvelEvents(realtime::Namespace& nsp, storage::Database& database) : nsp_(nsp), database_(database) {}

    // To the sockets of the conversation's members; `except` is left out (the sender, usually).
    void to_conversation(std::int64_t conversation_id, std::string_view event, Json payload,
                         const realtime::Socket* except = nullptr);
    // To every socket of these people.
    void to_users(const std::vector<std::int64_t>& user_ids, std::string_view event, Json payload);
    void to_everyone(std::string_view event, Json payload);

    // Runs `work` when the sends above would go: for other moves of the channel's sockets that follow a
    // change.
    void after_commit(std::function<void()> work) { database_.after_commit(std::move(work)); }

  private:
    void emit(std::vector<std::string> rooms, std::string_view event, Json payload,
              const realtime::Socket* except = nullptr);

    realtime::Namespace& nsp_;
    storage::Database& database_;
};

}  // namespace korvel::channel
