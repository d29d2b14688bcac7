/*
 * Resolves the program's data folder under the platform's roaming folder, creating it on demand,
 * and deletes a leftover token file from it.
 */
#include "commands/data_directory.h"

#include "app/identity.h"
#include "platform/roaming_folder.h"

namespace korvel::commands {

Result<std::filesystem::path> dataDirectory() {
    const auto base = platform::roamingFolder();
    if (!base.ok()) return Failure{"diretório de dados indisponível: " + base.error()};
    const auto dir = base.value() / identity::kIdentifier;
    std::error_code ec;
    // A folder that already exists is no error here, so repeated calls return the same path.
    std::filesystem::create_directories(dir, ec);
    if (ec) return Failure{"não foi possível criar " + dir.string() + ": " + ec.message()};
    return dir;
}

void removeLegacyTokenFile(const std::filesystem::path& dataDir) {
    std::error_code ignored;
    std::filesystem::remove(dataDir / "session.token", ignored);
}

}  // namespace korvel::commands
