#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "modules/conversations/membership.h"
#include "storage/database.h"

namespace korvel::conversations {

struct TeamFields {
    std::string name{};
    std::string description{};
    std::string color{};
    std::string glyph{};
};

struct TeamRecord {
    std::int64_t id = 0;
    TeamFields fields{};
    bool is_private = false;
    std::vector<std::int64_t> channel_ids{};  // those the viewer may see, in display order
    std::vector<std::int64_t> member_ids{};
};

struct DiscoverableTeam {
    std::int64_t id = 0;
    TeamFields fields{};
    std::int64_t member_count = 0;
    std::int64_t channel_count = 0;
};

// A public channel of one's team that one is not in.
struct JoinableChannel {
    std::int64_t id = 0;
    std::string name{};
    std::string topic{};
    std::int64_t member_count = 0;
};

// Teams, their members, and which channels belong to them.
class TeamRepository {
  public:
    explicit TeamRepository(storage::Database& db);

    std::int64_t create(const TeamFields& fields, bool is_private, std::int64_t owner_id);
    std::optional<MemberRole> role_of(std::int64_t team_id, std::int64_t user_id);
    bool exists(std::int64_t team_id);
    bool is_private(std::int64_t team_id);
    // Those not yet members join; answers the ones added.
    std::vector<std::int64_t> add_members(std::int64_t team_id, const std::vector<std::int64_t>& user_ids,
                                          MemberRole role);
    std::vector<std::int64_t> member_ids(std::int64_t team_id);
    // Takes the person out of the team and out of every one of its channels; answers the channels left.
    std::vector<std::int64_t> remove_member(std::int64_t team_id, std::int64_t user_id);
    // The teams `viewer_id` belongs to, with the channels the viewer may see.
    std::vector<TeamRecord> teams_of(std::int64_t viewer_id);
    // Public teams `viewer_id` is not in.
    std::vector<DiscoverableTeam> discoverable_for(std::int64_t viewer_id);
    // The team's public channels, in display order.
    std::vector<std::int64_t> public_channels(std::int64_t team_id);
    // The team's public channels `viewer_id` is not in and was not taken out of, in display order.
    std::vector<JoinableChannel> joinable_channels(std::int64_t team_id, std::int64_t viewer_id);
    void update(std::int64_t team_id, const TeamFields& fields);
    // Deletes the team; its channels go with it, private ones included. Answers the channels deleted.
    std::vector<std::int64_t> remove(std::int64_t team_id);

  private:
    storage::Database& db_;
    Membership membership_;
};

}  // namespace korvel::conversations
