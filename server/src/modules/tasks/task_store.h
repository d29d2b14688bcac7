#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/database.h"

namespace korvel::tasks {

inline constexpr std::array<std::string_view, 5> kStatuses{"open", "in_progress", "blocked", "done",
                                                           "cancelled"};
inline constexpr std::array<std::string_view, 4> kPriorities{"low", "normal", "high", "urgent"};
// Roles that may change any task (compared lower-cased).
inline constexpr std::array<std::string_view, 5> kAdministratorRoles{"admin", "administrator", "superadmin",
                                                                     "super_admin", "owner"};

struct Task {
    std::int64_t id = 0;
    std::string title;
    std::string description;
    std::string status;
    std::string priority;
    std::optional<std::int64_t> due_at;
    std::optional<std::int64_t> assignee_id;
    std::int64_t created_by = 0;
    std::optional<std::int64_t> channel_id;
    // The conversation's name as the viewer sees it; only for a member of it.
    std::optional<std::string> channel_name;
    std::optional<std::int64_t> source_message_id;
    std::int64_t updated_at = 0;
};

struct NewTask {
    std::string title;
    std::string description;
    std::string priority = "normal";
    std::optional<std::int64_t> due_at;
    std::optional<std::int64_t> assignee_id;
    std::int64_t created_by = 0;
    std::optional<std::int64_t> channel_id;
    std::optional<std::int64_t> source_message_id;
};

// A partial change: only what is set is written. The inner optional of `due_at` and `assignee_id` is the new
// value, empty to clear it.
struct TaskChange {
    std::optional<std::string> title;
    std::optional<std::string> description;
    std::optional<std::string> status;
    std::optional<std::string> priority;
    std::optional<std::optional<std::int64_t>> due_at;
    std::optional<std::optional<std::int64_t>> assignee_id;
};

struct TaskFilter {
    std::optional<std::string> status;
    // Only tasks assigned to or created by `mine_of`.
    std::optional<std::int64_t> mine_of;
};

// What stops a task from pointing at a conversation and a message.
enum class SourceProblem { none, not_a_member, message_not_found };

// The tasks, on the one database; calls inside a caller's `write` join its transaction.
class TaskStore {
  public:
    // The newest this many of a listing are sent (in creation order).
    static constexpr std::size_t kMaxListed = 1000;

    explicit TaskStore(storage::Database& db) : db_(db) {}

    // For a caller that makes several calls one transaction.
    storage::Database& database() { return db_; }

    Task create(const NewTask& task, std::int64_t now_ms);
    // The task as `viewer_id` sees it (the conversation's name); none when there is no such task.
    std::optional<Task> find(std::int64_t id, std::int64_t viewer_id);
    // Oldest first, so that cards keep their places between loads.
    std::vector<Task> list(std::int64_t viewer_id, const TaskFilter& filter);
    // False when there is no such task.
    bool update(std::int64_t id, const TaskChange& change, std::int64_t now_ms);
    bool remove(std::int64_t id);

    bool is_administrator(std::int64_t user_id);
    bool user_exists(std::int64_t user_id);
    // A conversation `user_id` is a member of, and (when given) a message still in it.
    SourceProblem check_source(std::int64_t user_id, std::int64_t conversation_id,
                               std::optional<std::int64_t> message_id);

  private:
    storage::Database& db_;
};

// Whether `user_id` may change the task: an administrator, its creator or its assignee.
bool may_change(const Task& task, std::int64_t user_id, bool administrator);

}  // namespace korvel::tasks
