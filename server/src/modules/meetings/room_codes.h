#pragma once

#include <string>
#include <string_view>

namespace korvel::meetings {

// The key of a conversation's call room is this followed by the conversation's id.
inline constexpr std::string_view kCallPrefix = "call-";

// A fresh room code such as "k3f9-x0qa-7mzc-p2hd": 16 random letters and digits (about 82 bits), so that a
// code cannot be guessed (who may enter is still checked at the door).
std::string new_room_code();

// Whether `text` has the shape of a room code; anything else is refused before the database is asked.
bool looks_like_room_code(std::string_view text);

}  // namespace korvel::meetings
