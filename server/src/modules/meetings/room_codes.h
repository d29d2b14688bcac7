#pragma once

#include <string>
#include <string_view>

namespace korvel::meetings {

// A fresh room code such as "k3f9-x0qa-7mzc-p2hd": 16 random letters and digits (about 82 bits), since the
// code alone lets a client into the room.
std::string new_room_code();

// Whether `text` has the shape of a room code; anything else is refused before the database is asked.
bool looks_like_room_code(std::string_view text);

}  // namespace korvel::meetings
