#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "modules/conversations/conversation_store.h"
#include "storage/database.h"

namespace korvel::meetings {

// The conversation of a room's chat, and whether the person was just added to it.
struct RoomChat {
    std::int64_t conversation_id = 0;
    bool joined_now = false;
};

struct MeetRoom {
    std::string key;                         // "call-<conversation>", "agenda-<event>", "meeting-<meeting>"
    std::optional<std::int64_t> created_by;  // who asked for it first
};

// The issued meeting rooms.
class MeetRoomStore {
  public:
    explicit MeetRoomStore(storage::Database& db) : db_(db) {}

    // The code of the room of `key`, creating the room on first use; concurrent first uses get one room.
    std::string room_for_key(std::string_view key, std::string_view title, std::int64_t created_by);
    std::optional<MeetRoom> find(std::string_view code);
    // The room of `key` stops being issued: its code opens nothing from now on, and the next request for the
    // key gets a new code.
    void forget(std::string_view key);
    // The chat of the room of `key` with the person in it: made on first use (a group named `title`),
    // joined by everyone who asks after. Blocks (storage).
    RoomChat chat_for(std::string_view key, std::string_view title, std::int64_t user_id,
                      conversations::ConversationStore& conversations);

  private:
    storage::Database& db_;
};

}  // namespace korvel::meetings
