#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include "storage/sqlite_db.h"

namespace korvel::meetings {

// The issued meeting rooms, in the service's database (its schema is applied by the main storage first). Its
// own connection, since the calls come from the blocking pool's threads.
class MeetRoomStore {
  public:
    explicit MeetRoomStore(const std::filesystem::path& database);

    // The code of the room of `key`, creating the room on first use; concurrent first uses get one room.
    std::string room_for_key(std::string_view key, std::string_view title, std::int64_t created_by);
    bool room_exists(std::string_view code);

  private:
    std::mutex mutex_;
    storage::SqliteDb db_;
};

}  // namespace korvel::meetings
