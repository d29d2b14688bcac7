#pragma once

#include <filesystem>
#include <string_view>

#include "commands/result.h"

namespace korvel::update {

// Puts `content` in place of `executable` in one rename: whoever starts it next gets either the old program
// or the whole new one, never a part. The running process keeps its own copy open.
Done replaceExecutable(const std::filesystem::path& executable, std::string_view content);

}  // namespace korvel::update
