/*
 * Stores and reads tasks through SQL, and answers the questions that decide whether a change is
 * allowed. Reads of tasks share one SELECT and one row mapper, so a task looks the same whether it
 * comes from a listing, a lookup or a fresh insert. The viewer's id goes into that SELECT twice,
 * ahead of any other parameter. Writes make no permission check of their own: a caller first
 * consults may_change, is_administrator, user_exists or check_source, and can wrap these calls and
 * the write in one transaction.
 */
#include "modules/tasks/task_store.h"

#include <algorithm>

namespace korvel::tasks {
namespace {

using storage::Connection;
using storage::Statement;

// Both "?" are the viewer. The conversation's name is the viewer's own: a direct conversation goes by the
// other person's name (the viewer's in personal notes); someone outside the conversation gets none.
constexpr std::string_view kTaskSelect =
    "SELECT t.id, t.title, t.description, t.status, t.priority, t.due_at, t.assignee_id, t.created_by,"
    " t.channel_id,"
    " CASE WHEN vm.user_id IS NULL THEN NULL"
    "  WHEN c.type = 'dm' THEN (SELECT u.first_name || ' ' || u.last_name FROM conversation_members om"
    "   JOIN users u ON u.id = om.user_id WHERE om.conversation_id = c.id"
    "   ORDER BY CASE WHEN om.user_id = ? THEN 1 ELSE 0 END, om.user_id LIMIT 1)"
    "  ELSE c.name END,"
    " t.source_message_id, t.updated_at"
    " FROM tasks t LEFT JOIN conversations c ON c.id = t.channel_id"
    " LEFT JOIN conversation_members vm ON vm.conversation_id = t.channel_id AND vm.user_id = ?";

// Columns are read by position, so the indexes 0 to 11 must follow the column order of
// kTaskSelect. Columns that can be NULL go through the optional readers; channel_name, for one, is
// NULL for a viewer outside the conversation.
Task task_of_row(const Statement& row) {
    return Task{.id = row.int64_at(0),
                .title = row.text_at(1),
                .description = row.text_at(2),
                .status = row.text_at(3),
                .priority = row.text_at(4),
                .due_at = row.optional_int64_at(5),
                .assignee_id = row.optional_int64_at(6),
                .created_by = row.int64_at(7),
                .channel_id = row.optional_int64_at(8),
                .channel_name = row.optional_text_at(9),
                .source_message_id = row.optional_int64_at(10),
                .updated_at = row.int64_at(11)};
}

// Builds the quoted list for an SQL IN, such as 'admin', 'administrator', 'superadmin'. The roles
// are pasted in unescaped, which works because they are compile-time constants without quotes;
// they must also stay lower case to match lower(role).
std::string administrator_roles_sql() {
    std::string list;
    for (const auto role : kAdministratorRoles) {
        if (!list.empty()) list += ", ";
        list += "'" + std::string(role) + "'";
    }
    return list;
}

}  // namespace

// An unassigned task has an empty assignee_id, which equals no user id, so it matches nobody
// through the last test.
bool may_change(const Task& task, std::int64_t user_id, bool administrator) {
    return administrator || task.created_by == user_id || task.assignee_id == user_id;
}

// A new task starts as 'open', with both timestamps set to now_ms. The insert and the read back
// run inside one write.
Task TaskStore::create(const NewTask& task, std::int64_t now_ms) {
    return db_.write([&](Connection&) {
        const auto id = db_.insert(
            "INSERT INTO tasks (title, description, status, priority, due_at, assignee_id, created_by,"
            " channel_id, source_message_id, created_at, updated_at)"
            " VALUES (?, ?, 'open', ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id",
            task.title, task.description, task.priority, task.due_at, task.assignee_id, task.created_by,
            task.channel_id, task.source_message_id, now_ms, now_ms);
        // The row was inserted just above in the same transaction, so find has a value to
        // dereference. The creator is the viewer, which decides the conversation name returned.
        return *find(id, task.created_by);
    });
}

std::optional<Task> TaskStore::find(std::int64_t id, std::int64_t viewer_id) {
    return db_.read([&](Connection& connection) -> std::optional<Task> {
        return connection.prepare(std::string(kTaskSelect) + " WHERE t.id = ?")
            .bind_all(viewer_id, viewer_id, id)
            .first(task_of_row);
    });
}

// Parameters are numbered in the order their "?" appear, so the binds below must follow the same
// conditions and order as the text appended here.
std::vector<Task> TaskStore::list(std::int64_t viewer_id, const TaskFilter& filter) {
    return db_.read([&](Connection& connection) {
        std::string sql(kTaskSelect);
        // An always true condition lets each filter start with AND, whether or not another came
        // before it.
        sql += " WHERE 1 = 1";
        if (filter.status) sql += " AND t.status = ?";
        if (filter.mine_of) sql += " AND (t.assignee_id = ? OR t.created_by = ?)";
        // Descending order makes the limit keep the newest tasks; the reverse below restores
        // creation order. With ids 1 to 1200, the query gives 1200 down to 201 and the caller gets
        // 201 up to 1200.
        sql += " ORDER BY t.id DESC LIMIT ?";
        auto query = connection.prepare(sql);
        query.bind_all(viewer_id, viewer_id);
        // Parameters 1 and 2 are the viewer in kTaskSelect. With both filters set, status is 3,
        // the person 4 and 5, and the limit 6.
        int next = 3;
        if (filter.status) query.bind(next++, *filter.status);
        if (filter.mine_of) {
            query.bind(next++, *filter.mine_of);
            query.bind(next++, *filter.mine_of);
        }
        query.bind(next, static_cast<std::int64_t>(kMaxListed));
        auto tasks = query.rows(task_of_row);
        std::reverse(tasks.begin(), tasks.end());
        return tasks;
    });
}

bool TaskStore::update(std::int64_t id, const TaskChange& change, std::int64_t now_ms) {
    return db_.write([&](Connection& connection) {
        // Setting updated_at unconditionally keeps the SET list from being empty, so each later
        // column can begin with a comma. A change with nothing set still moves the timestamp.
        std::string sql = "UPDATE tasks SET updated_at = ?";
        if (change.title) sql += ", title = ?";
        if (change.description) sql += ", description = ?";
        if (change.status) sql += ", status = ?";
        if (change.priority) sql += ", priority = ?";
        if (change.due_at) sql += ", due_at = ?";
        if (change.assignee_id) sql += ", assignee_id = ?";
        sql += " WHERE id = ? RETURNING id";
        auto query = connection.prepare(sql);
        // The binds repeat the order of the SET list. With only title and due_at set, now_ms is 1,
        // the title 2, the due date 3 and the id 4.
        int next = 1;
        query.bind(next++, now_ms);
        if (change.title) query.bind(next++, *change.title);
        if (change.description) query.bind(next++, *change.description);
        if (change.status) query.bind(next++, *change.status);
        if (change.priority) query.bind(next++, *change.priority);
        // Dereferencing once yields the inner optional; an empty one clears the column. The
        // assignee below works the same way.
        if (change.due_at) query.bind(next++, *change.due_at);
        if (change.assignee_id) query.bind(next++, *change.assignee_id);
        query.bind(next, id);
        // RETURNING gives a row only if the WHERE matched, which tells a missing task from an
        // updated one.
        return query.found();
    });
}

bool TaskStore::remove(std::int64_t id) {
    return db_.write([&](Connection& connection) {
        return connection.prepare("DELETE FROM tasks WHERE id = ? RETURNING id").bind(1, id).found();
    });
}

bool TaskStore::is_administrator(std::int64_t user_id) {
    // Built once, on the first call, since the role list is constant.
    static const std::string sql =
        "SELECT 1 FROM user_roles WHERE user_id = ? AND lower(role) IN (" + administrator_roles_sql() + ")";
    return db_.read([&](Connection& connection) { return connection.prepare(sql).bind(1, user_id).found(); });
}

bool TaskStore::user_exists(std::int64_t user_id) {
    return db_.read([&](Connection& connection) {
        return connection.prepare("SELECT 1 FROM users WHERE id = ?").bind(1, user_id).found();
    });
}

// Membership is tested first, so someone outside the conversation gets not_a_member whatever
// message id they pass. The message must belong to that same conversation and not be marked
// deleted; without a message id, membership alone is enough.
SourceProblem TaskStore::check_source(std::int64_t user_id, std::int64_t conversation_id,
                                      std::optional<std::int64_t> message_id) {
    return db_.read([&](Connection& connection) {
        if (!connection
                 .prepare("SELECT 1 FROM conversation_members WHERE conversation_id = ? AND user_id = ?")
                 .bind_all(conversation_id, user_id)
                 .found())
            return SourceProblem::not_a_member;
        if (message_id &&
            !connection
                 .prepare(
                     "SELECT 1 FROM messages WHERE id = ? AND conversation_id = ? AND deleted_at IS NULL")
                 .bind_all(*message_id, conversation_id)
                 .found())
            return SourceProblem::message_not_found;
        return SourceProblem::none;
    });
}

}  // namespace korvel::tasks
