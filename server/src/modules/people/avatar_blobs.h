#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "modules/accounts/account_store.h"
#include "storage/blob_collector.h"

namespace korvel::people {

// Where pictures are served: this path, then the blob key, a dot and the picture type's extension.
inline constexpr std::string_view kAvatarPath = "/api/korvel/avatars/";

// The blob key a picture address names, when it is one of our picture addresses.
std::optional<std::string> avatar_blob_key(std::string_view address);

// The pictures people show now; replaced ones are named by nobody. Blocks (storage).
std::vector<std::string> avatar_blob_keys(accounts::AccountStore& accounts);

// People's current pictures keep their blobs.
class AvatarBlobs final : public storage::BlobReferences {
  public:
    explicit AvatarBlobs(accounts::AccountStore& accounts) : accounts_(accounts) {}
    void expire(std::int64_t) override {}
    std::vector<std::string> referenced(std::string_view prefix) override;

  private:
    accounts::AccountStore& accounts_;
};

}  // namespace korvel::people
