#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "storage/database.h"

namespace korvel::meetings {

// The issued meeting rooms.
class MeetRoomStore {
  public:
    explicit MeetRoomStore(storage::Database& db) : db_(db) {}

    // The code of the room of `key`, creating the room on first use; concurrent first uses get one room.
    std::string room_for_key(std::string_view key, std::string_view title, std::int64_t created_by);
    bool room_exists(std::string_view code);

  private:
    storage::Database& db_;
};

}  // namespace korvel::meetings
