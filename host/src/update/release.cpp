/*
 * Reads a JSON release description into a Release for one platform, and orders version strings.
 * Parsing stops at the first missing or mistyped member with a message naming the problem, so a
 * returned Release has a version that compares and string values for its address and signature.
 * Version comparison works on a parsed form and also serves as the syntax check for the
 * description.
 */
#include "update/release.h"

#include <array>
#include <charconv>

#include "commands/json_text.h"

namespace korvel::update {
namespace {

struct Version {
    std::array<unsigned long, 3> numbers{};
    // A view into the parsed text, valid only as long as the caller's string.
    std::string_view preRelease;
};

std::optional<Version> parseVersion(std::string_view text) {
    if (text.starts_with('v')) text.remove_prefix(1);
    Version version;
    // The build part goes first because it may itself contain a dash. "v1.2.0-beta.1+7" becomes
    // "1.2.0-beta.1", then the pre-release "beta.1" and the numbers 1, 2 and 0.
    if (const auto build = text.find('+'); build != std::string_view::npos) text = text.substr(0, build);
    if (const auto dash = text.find('-'); dash != std::string_view::npos) {
        version.preRelease = text.substr(dash + 1);
        if (version.preRelease.empty()) return std::nullopt;
        text = text.substr(0, dash);
    }
    for (std::size_t i = 0; i < version.numbers.size(); ++i) {
        const char* end = text.data() + text.size();
        const auto [next, error] = std::from_chars(text.data(), end, version.numbers[i]);
        // A number too large for unsigned long is also an error here, not a wrapped value.
        if (error != std::errc() || next == text.data()) return std::nullopt;
        text.remove_prefix(static_cast<std::size_t>(next - text.data()));
        if (i + 1 < version.numbers.size()) {
            if (!text.starts_with('.')) return std::nullopt;
            text.remove_prefix(1);
        }
    }
    if (!text.empty()) return std::nullopt;
    return version;
}

Result<std::string> member(const nlohmann::json& object, const char* name, bool required) {
    const auto found = object.find(name);
    // An explicit null counts as absent: an optional member then reads as an empty string, a
    // required one fails.
    if (found == object.end() || found->is_null()) {
        if (required) return Failure{std::string(name) + " ausente"};
        return std::string();
    }
    if (!found->is_string()) return Failure{std::string(name) + " deve ser texto"};
    return found->get<std::string>();
}

}  // namespace

Result<int> compareVersions(std::string_view a, std::string_view b) {
    const auto left = parseVersion(a);
    const auto right = parseVersion(b);
    if (!left) return Failure{"versão inválida: " + std::string(a)};
    if (!right) return Failure{"versão inválida: " + std::string(b)};
    // The arrays compare element by element as numbers, so 1.10.0 is newer than 1.9.9.
    if (left->numbers != right->numbers) return left->numbers < right->numbers ? -1 : 1;
    if (left->preRelease == right->preRelease) return 0;
    // With equal numbers, the side without a pre-release is the finished release and therefore the
    // newer one.
    if (left->preRelease.empty()) return 1;
    if (right->preRelease.empty()) return -1;
    return left->preRelease < right->preRelease ? -1 : 1;
}

Result<Release> parseRelease(std::string_view descriptionJson, std::string_view platform) {
    const auto parsed = commands::parseJson(descriptionJson);
    if (!parsed.ok()) return Failure{"descrição da versão inválida: " + parsed.error()};
    const auto& description = parsed.value();
    if (!description.is_object()) return Failure{"descrição da versão inválida: não é um objeto"};

    Release release;
    const std::pair<const char*, std::string*> texts[] = {
        {"version", &release.version}, {"notes", &release.notes}, {"pub_date", &release.date}};
    for (const auto& [name, into] : texts) {
        // Only the version is required, recognised by its destination pointer.
        const auto value = member(description, name, into == &release.version);
        if (!value.ok()) return Failure{"descrição da versão inválida: " + value.error()};
        *into = value.value();
    }
    // Comparing the version with itself is a syntax check; the result is not used.
    if (!compareVersions(release.version, release.version).ok()) {
        return Failure{"descrição da versão inválida: versão " + release.version};
    }
    const auto platforms = description.find("platforms");
    if (platforms == description.end() || !platforms->is_object() || !platforms->contains(platform)) {
        return Failure{"a versão " + release.version + " não tem pacote para " + std::string(platform)};
    }
    // Indexing a const JSON object needs an existing key, which the contains() test above ensures.
    const auto& artifact = (*platforms)[std::string(platform)];
    if (!artifact.is_object()) return Failure{"descrição da versão inválida: plataforma não é um objeto"};
    const std::pair<const char*, std::string*> addresses[] = {{"url", &release.url},
                                                              {"signature", &release.signature}};
    // Unlike notes and date, both of these must be present, as a package cannot be fetched or
    // verified without them.
    for (const auto& [name, into] : addresses) {
        const auto value = member(artifact, name, true);
        if (!value.ok()) return Failure{"descrição da versão inválida: " + value.error()};
        *into = value.value();
    }
    return release;
}

}  // namespace korvel::update
