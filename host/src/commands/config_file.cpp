#include "commands/config_file.h"

#include "commands/json_text.h"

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
    if (std::ferror(in.get())) return Failure{systemReason(errno)};
    return text;
}

Done writeWhole(const std::filesystem::path& file, const std::string& text) {
    FileHandle out(std::fopen(file.c_str(), "wb"), &std::fclose);
    if (!out) return Failure{systemReason(errno)};
    if (std::fwrite(text.data(), 1, text.size(), out.get()) != text.size())
        return Failure{systemReason(errno)};
    if (std::fclose(out.release()) != 0) return Failure{systemReason(errno)};
    return done();
}

}  // namespace

Result<AppConfig> readConfigFile(const std::filesystem::path& file, const AppConfig& defaults) {
    std::error_code ec;
    const auto metadata = std::filesystem::status(file, ec);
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
