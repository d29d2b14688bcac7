/*
 * Keeps the login registration as a desktop-entry file in the autostart folder, with the file
 * itself as the only state. Asking reads the entry and looks for keys that switch it off; setting
 * writes a whole new entry or removes it. Both go through the same path function, so they agree on
 * which file counts.
 */
#include "platform/start_at_login.h"

#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

#include "app/identity.h"
#include "platform/roaming_folder.h"

namespace korvel::platform {
namespace {

// The desktop's autostart folder holds one entry per program; ours is named after the identifier.
Result<std::filesystem::path> entryPath() {
    const auto base = roamingFolder();
    if (!base.ok()) return Failure{base.error()};
    return base.value() / "autostart" / (std::string(identity::kIdentifier) + ".desktop");
}

std::string_view trimmed(std::string_view text) {
    // For "  a b " first is 2 and the last kept character is at 4, so 4 - 2 + 1 = 3 characters
    // remain. Blank text leaves before that arithmetic.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Startup lists switch an entry off with Hidden=true or X-GNOME-Autostart-enabled=false.
bool switchedOff(std::istream& entry) {
    bool inMainGroup = false;
    for (std::string line; std::getline(entry, line);) {
        const auto text = trimmed(line);
        if (text.starts_with('[')) {
            // Any other group header clears the flag, so a Hidden key in an action's group does
            // not count.
            inMainGroup = text == "[Desktop Entry]";
            continue;
        }
        const auto equals = text.find('=');
        if (!inMainGroup || equals == std::string_view::npos) continue;
        const auto key = trimmed(text.substr(0, equals));
        const auto value = trimmed(text.substr(equals + 1));
        if ((key == "Hidden" && value == "true") ||
            (key == "X-GNOME-Autostart-enabled" && value == "false")) {
            return true;
        }
    }
    return false;
}

// One Exec argument: quoted when it holds a reserved character, then escaped as a desktop-entry string.
std::string execArgument(const std::string& path) {
    constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string argument;
    const bool quote = path.find_first_of(kReserved) != std::string::npos;
    if (quote) argument += '"';
    for (const char c : path) {
        // A lone % would start a field code such as %f in an Exec line; doubled, it stands for
        // itself.
        if (c == '%') {
            argument += "%%";
            continue;
        }
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) argument += '\\';
        argument += c;
    }
    if (quote) argument += '"';
    // The second pass is separate because the file's string escaping is undone before the Exec
    // quoting is read. The path /opt/a$b becomes "/opt/a\$b" above and "/opt/a\\$b" here.
    std::string escaped;
    for (const char c : argument) {
        if (c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::string reason(const std::error_code& error) { return error.message(); }

}  // namespace

Result<bool> isStartAtLogin() {
    const auto path = entryPath();
    if (!path.ok()) return Failure{path.error()};
    std::error_code error;
    if (!std::filesystem::exists(path.value(), error)) {
        // exists() answers false both for a missing file and for a failed lookup; only the latter
        // sets the error.
        if (error) return Failure{reason(error)};
        return false;
    }
    std::ifstream entry(path.value());
    if (!entry) return Failure{"não foi possível abrir " + path.value().string()};
    return !switchedOff(entry);
}

Done setStartAtLogin(bool enabled, const std::filesystem::path& executable) {
    const auto path = entryPath();
    if (!path.ok()) return Failure{path.error()};
    std::error_code error;
    if (!enabled) {
        // Removing an entry that is not there sets no error, so disabling twice succeeds.
        std::filesystem::remove(path.value(), error);
        if (error) return Failure{reason(error)};
        return done();
    }
    std::filesystem::create_directories(path.value().parent_path(), error);
    if (error) return Failure{reason(error)};
    std::ostringstream text;
    text << "[Desktop Entry]\nType=Application\nName=" << identity::kProductName
         << "\nExec=" << execArgument(executable.string()) << "\nX-GNOME-Autostart-enabled=true\n";
    // Truncating drops a Hidden=true left in the old entry, so enabling also undoes a switch-off.
    std::ofstream entry(path.value(), std::ios::binary | std::ios::trunc);
    // Flushing here brings out write errors that the destructor would swallow.
    if (!(entry << text.str()) || !entry.flush())
        return Failure{"não foi possível gravar " + path.value().string()};
    return done();
}

}  // namespace korvel::platform
