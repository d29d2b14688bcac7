/*
 * Loads and saves the settings file. Loading reads the whole text, parses it and lays its members
 * over the defaults; saving serializes the record and swaps it in through a temporary file. System
 * errors become Failure texts, which the two public functions prefix with the step that failed.
 */
#include "commands/config_file.h"

#include "commands/json_text.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

namespace korvel::commands {
namespace {

using FileHandle = std::unique_ptr<std::FILE, decltype(&std::fclose)>;

std::string systemReason(int error) { return std::generic_category().message(error); }

Result<std::string> readWhole(const std::filesystem::path& file) {
    FileHandle in(std::fopen(file.c_str(), "rb"), &std::fclose);
    if (!in) return Failure{systemReason(errno)};
    std::string text;
    char buffer[8192];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, in.get())) > 0) text.append(buffer, got);
    // fread returns 0 both at the end of the file and on an error, so only ferror tells a complete
    // text from a cut one.
    if (std::ferror(in.get())) return Failure{systemReason(errno)};
    return text;
}

// Written beside the file, flushed to disk, then renamed over it: a crash or a full disk midway leaves the
// old file whole, never half of the new one.
Done writeWhole(const std::filesystem::path& file, const std::string& text) {
    auto temporary = file;
    temporary += ".tmp";
    // The error code is passed in by value, before the removal here can change errno.
    const auto fail = [&temporary](int error) -> Done {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return Failure{systemReason(error)};
    };
    FileHandle out(std::fopen(temporary.c_str(), "wb"), &std::fclose);
    if (!out) return Failure{systemReason(errno)};
    if (std::fwrite(text.data(), 1, text.size(), out.get()) != text.size()) return fail(errno);
    // fflush must come first: fsync covers only what has left the stdio buffer.
    if (std::fflush(out.get()) != 0 || ::fsync(::fileno(out.get())) != 0) return fail(errno);
    // release() keeps the handle from closing the file a second time, and closing here lets a late
    // write error stop the rename.
    if (std::fclose(out.release()) != 0) return fail(errno);
    std::error_code renamed;
    std::filesystem::rename(temporary, file, renamed);
    if (renamed) return fail(renamed.value());
    return done();
}

}  // namespace

Result<AppConfig> readConfigFile(const std::filesystem::path& file, const AppConfig& defaults) {
    std::error_code ec;
    const auto metadata = std::filesystem::status(file, ec);
    // A missing file yields the defaults, but one that exists and cannot be read or parsed is a
    // failure.
    if (ec || !std::filesystem::exists(metadata)) return defaults;

    const auto text = readWhole(file);
    if (!text.ok()) return Failure{"falha ao ler config: " + text.error()};

    const auto parsed = parseJson(text.value());
    if (!parsed.ok()) return Failure{"config inválida: " + parsed.error()};
    const auto config = configFromJson(parsed.value(), defaults);
    if (!config.ok()) return Failure{"config inválida: " + config.error()};
    return config;
}

Done writeConfigFile(const std::filesystem::path& file, const AppConfig& config) {
    const auto written = writeWhole(file, serializeConfig(config));
    if (!written.ok()) return Failure{"falha ao gravar config: " + written.error()};
    return written;
}

}  // namespace korvel::commands
