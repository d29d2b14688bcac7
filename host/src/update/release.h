#pragma once

#include <string>
#include <string_view>

#include "commands/result.h"

namespace korvel::update {

// What a release description offers this platform.
struct Release {
    std::string version;
    std::string notes;
    std::string date;
    // The artifact's address, possibly relative to the description's, and its minisign signature.
    std::string url;
    std::string signature;
};

// The platform key of the description's "platforms" member that this build installs from.
inline constexpr std::string_view kPlatform = "linux-x86_64";

// {"version", "notes"?, "pub_date"?, "platforms": {platform: {"url", "signature"}}}
Result<Release> parseRelease(std::string_view descriptionJson, std::string_view platform = kPlatform);

// -1, 0 or 1 as `a` is older than, the same as or newer than `b`; both MAJOR.MINOR.PATCH, where a
// pre-release ("1.2.0-beta.1") comes before its release.
Result<int> compareVersions(std::string_view a, std::string_view b);

}  // namespace korvel::update
