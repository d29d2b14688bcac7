#include "modules/people/avatar_blobs.h"

#include <algorithm>

namespace korvel::people {

std::optional<std::string> avatar_blob_key(std::string_view address) {
    const auto at = address.rfind(kAvatarPath);
    if (at == std::string_view::npos) return std::nullopt;
    const auto file = address.substr(at + kAvatarPath.size());
    const auto dot = file.find('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    return std::string(file.substr(0, dot));
}

std::vector<std::string> avatar_blob_keys(accounts::AccountStore& accounts) {
    std::vector<std::string> keys;
    for (const auto& person : accounts.list_users()) {
        if (!person.avatar) continue;
        if (auto key = avatar_blob_key(*person.avatar)) keys.push_back(std::move(*key));
    }
    return keys;
}

std::vector<std::string> AvatarBlobs::referenced(std::string_view prefix) {
    auto keys = avatar_blob_keys(accounts_);
    std::erase_if(keys, [prefix](const std::string& key) { return !key.starts_with(prefix); });
    return keys;
}

}  // namespace korvel::people
