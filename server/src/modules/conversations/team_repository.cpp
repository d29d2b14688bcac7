/*
 * Keeps teams in the teams table and their people in team_members, and finds a team's channels
 * through the team_id on conversations. Plain membership work goes to membership_, while the SQL
 * here covers the team rows, the listings for a viewer and the removals that reach into channels.
 * Creation and both removals group their statements in one db_.write call, and the removals return
 * the channel ids concerned so that the caller can tell the people connected to them.
 */
#include "modules/conversations/team_repository.h"

#include <map>
#include <set>

#include "util/clock.h"

namespace korvel::conversations {

using storage::Connection;

// The table and column names point the general Membership class at team_members keyed by team_id,
// on the same database as the queries here.
TeamRepository::TeamRepository(storage::Database& db)
    : db_(db), membership_(db, MembershipTable{"team_members", "team_id"}) {}

std::int64_t TeamRepository::create(const TeamFields& fields, bool is_private, std::int64_t owner_id) {
    const auto now = now_ms();
    return db_.write([&](Connection&) {
        const auto id = db_.insert(
            "INSERT INTO teams (name, description, color, glyph, private, created_by, created_at)"
            " VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING id",
            fields.name, fields.description, fields.color, fields.glyph, std::int64_t{is_private ? 1 : 0},
            owner_id, now);
        // Ownership is a row in team_members like any other membership. Without it the owner would
        // not see the new team, since teams_of joins on team_members and does not look at
        // created_by.
        add_members(id, {owner_id}, MemberRole::owner);
        return id;
    });
}

std::optional<MemberRole> TeamRepository::role_of(std::int64_t team_id, std::int64_t user_id) {
    return membership_.role_of(team_id, user_id);
}

bool TeamRepository::exists(std::int64_t team_id) {
    return db_.read([&](Connection& connection) {
        return connection.prepare("SELECT 1 FROM teams WHERE id = ?").bind(1, team_id).found();
    });
}

bool TeamRepository::is_private(std::int64_t team_id) {
    return db_.read([&](Connection& connection) {
        // An unknown team reads as not private because of the fallback to 0, so a caller that must
        // tell the two apart asks exists first, as join_team does.
        return connection.prepare("SELECT private FROM teams WHERE id = ?")
                   .bind(1, team_id)
                   .first_int64()
                   .value_or(0) != 0;
    });
}

std::vector<std::int64_t> TeamRepository::add_members(std::int64_t team_id,
                                                      const std::vector<std::int64_t>& user_ids,
                                                      MemberRole role) {
    return membership_.add(team_id, user_ids, role);
}

std::vector<std::int64_t> TeamRepository::member_ids(std::int64_t team_id) {
    return membership_.member_ids(team_id);
}

std::vector<TeamRecord> TeamRepository::teams_of(std::int64_t viewer_id) {
    return db_.read([&](Connection& connection) {
        std::vector<TeamRecord> teams;
        // Position of each team in the vector, so that the two later queries can file their rows
        // while the vector stays in name order. Teams 9 "Art" and 4 "Box" give the vector {9, 4}
        // and the index 9 to 0, 4 to 1.
        std::map<std::int64_t, std::size_t> index;
        auto query = connection.prepare(
            "SELECT t.id, t.name, t.description, t.color, t.glyph, t.private FROM teams t"
            " JOIN team_members tm ON tm.team_id = t.id WHERE tm.user_id = ? ORDER BY t.name, t.id");
        query.bind(1, viewer_id);
        while (query.step()) {
            // The size is read before push_back, which makes it the position the new team is about
            // to take.
            index[query.int64_at(0)] = teams.size();
            // The two empty braces are the channel and member lists, filled by the queries below.
            teams.push_back({query.int64_at(0),
                             {query.text_at(1), query.text_at(2), query.text_at(3), query.text_at(4)},
                             query.int64_at(5) != 0,
                             {},
                             {}});
        }
        // A private channel shows only to its members.
        auto channels = connection.prepare(
            "SELECT c.team_id, c.id FROM conversations c JOIN team_members tm ON tm.team_id = c.team_id"
            " WHERE tm.user_id = ? AND (c.private = FALSE OR EXISTS (SELECT 1 FROM conversation_members m"
            " WHERE m.conversation_id = c.id AND m.user_id = ?)) ORDER BY c.team_id, c.id");
        // The viewer is bound twice: once to keep to the viewer's own teams, once to test
        // membership of a private channel.
        channels.bind_all(viewer_id, viewer_id);
        // The at() call throws for a team that the first query did not return. This query and the
        // members query below both keep to the viewer's teams, so a change to the condition in one
        // of the three must be carried to the others.
        while (channels.step())
            teams[index.at(channels.int64_at(0))].channel_ids.push_back(channels.int64_at(1));
        // Lists everybody in the viewer's teams, the viewer included.
        auto members = connection.prepare(
            "SELECT tm.team_id, tm.user_id FROM team_members tm WHERE tm.team_id IN"
            " (SELECT team_id FROM team_members WHERE user_id = ?) ORDER BY tm.team_id, tm.user_id");
        members.bind(1, viewer_id);
        while (members.step()) teams[index.at(members.int64_at(0))].member_ids.push_back(members.int64_at(1));
        return teams;
    });
}

std::vector<DiscoverableTeam> TeamRepository::discoverable_for(std::int64_t viewer_id) {
    return db_.read([&](Connection& connection) {
        // The counts are subqueries on each team's row, so a team without channels still appears,
        // with 0. Private channels are left out of the number: three public and two private ones
        // show as 3.
        return connection
            .prepare(
                "SELECT t.id, t.name, t.description, t.color, t.glyph,"
                " (SELECT COUNT(*) FROM team_members tm WHERE tm.team_id = t.id),"
                " (SELECT COUNT(*) FROM conversations c WHERE c.team_id = t.id AND c.private = FALSE)"
                " FROM teams t WHERE t.private = FALSE AND NOT EXISTS"
                " (SELECT 1 FROM team_members tm WHERE tm.team_id = t.id AND tm.user_id = ?) ORDER BY "
                "t.name, "
                "t.id")
            .bind(1, viewer_id)
            .rows([](const storage::Statement& row) {
                return DiscoverableTeam{row.int64_at(0),
                                        {row.text_at(1), row.text_at(2), row.text_at(3), row.text_at(4)},
                                        row.int64_at(5),
                                        row.int64_at(6)};
            });
    });
}

std::vector<std::int64_t> TeamRepository::public_channels(std::int64_t team_id) {
    return db_.read([&](Connection& connection) {
        // The order matters to join_team, which answers with the first of these channels the
        // person is in.
        return connection
            .prepare("SELECT id FROM conversations WHERE team_id = ? AND private = FALSE ORDER BY id")
            .bind(1, team_id)
            .int64_column();
    });
}

std::vector<JoinableChannel> TeamRepository::joinable_channels(std::int64_t team_id, std::int64_t viewer_id) {
    return db_.read([&](Connection& connection) {
        // Two separate tests hide a channel from the viewer: being in it already, and having a row
        // in conversation_removals for it. That is why viewer_id is bound twice after the team.
        return connection
            .prepare(
                "SELECT c.id, c.name, c.topic,"
                " (SELECT COUNT(*) FROM conversation_members m WHERE m.conversation_id = c.id)"
                " FROM conversations c WHERE c.team_id = ? AND c.private = FALSE"
                " AND NOT EXISTS (SELECT 1 FROM conversation_members m WHERE m.conversation_id = c.id AND "
                "m.user_id = ?)"
                " AND NOT EXISTS (SELECT 1 FROM conversation_removals r WHERE r.conversation_id = c.id AND "
                "r.user_id = ?)"
                " ORDER BY c.id")
            .bind_all(team_id, viewer_id, viewer_id)
            .rows([](const storage::Statement& row) {
                return JoinableChannel{row.int64_at(0), row.text_at(1), row.text_at(2), row.int64_at(3)};
            });
    });
}

void TeamRepository::update(std::int64_t team_id, const TeamFields& fields) {
    db_.write([&](Connection& connection) {
        // All four fields are overwritten together, so the caller passes the full set. Privacy and
        // creator stay as they were, and an unknown id changes nothing.
        connection.prepare("UPDATE teams SET name = ?, description = ?, color = ?, glyph = ? WHERE id = ?")
            .bind_all(fields.name, fields.description, fields.color, fields.glyph, team_id)
            .run();
    });
}

std::vector<std::int64_t> TeamRepository::remove_member(std::int64_t team_id, std::int64_t user_id) {
    return db_.write([&](Connection& connection) {
        // Must run before the delete below, which removes the very rows this list is read from.
        // Private channels are included. The owner is not refused here; remove_team_member checks
        // that before calling.
        auto channels = connection
                            .prepare(
                                "SELECT m.conversation_id FROM conversation_members m"
                                " JOIN conversations c ON c.id = m.conversation_id"
                                " WHERE c.team_id = ? AND m.user_id = ?")
                            .bind_all(team_id, user_id)
                            .int64_column();
        // Limited to conversations carrying this team_id, so the person's direct messages and
        // places in other teams' channels are kept.
        connection
            .prepare(
                "DELETE FROM conversation_members WHERE user_id = ?"
                " AND conversation_id IN (SELECT id FROM conversations WHERE team_id = ?)")
            .bind_all(user_id, team_id)
            .run();
        membership_.remove(team_id, user_id);
        return channels;
    });
}

std::vector<std::int64_t> TeamRepository::remove(std::int64_t team_id) {
    return db_.write([&](Connection& connection) {
        // Read first, as after the delete there is nothing left to list.
        auto channels = connection.prepare("SELECT id FROM conversations WHERE team_id = ?")
                            .bind(1, team_id)
                            .int64_column();
        // Channels go before the team row, so no conversation points at a missing team between the
        // two statements.
        connection.prepare("DELETE FROM conversations WHERE team_id = ?").bind(1, team_id).run();
        connection.prepare("DELETE FROM teams WHERE id = ?").bind(1, team_id).run();
        return channels;
    });
}

}  // namespace korvel::conversations
