/*
 * Serves the tasks board over HTTP: list, create, update and delete. A body is first read into a
 * TaskChange, whose members stay unset when the request does not mention them; the handlers then
 * check rights and references against the store. Each change is written and announced to everyone
 * inside one database write, and the person who asked gets the task back as JSON, or an empty
 * reply after a delete. task_json gives tasks the same shape in replies and events.
 */
#include "modules/tasks/task_routes.h"

#include <algorithm>

#include "http/error_texts.h"
#include "http/pool_handlers.h"
#include "modules/conversations/conversation_texts.h"
#include "modules/conversations/route_support.h"
#include "modules/tasks/task_texts.h"
#include "util/clock.h"
#include "util/text.h"

namespace korvel::tasks {
namespace {

using http::RequestContext;
using http::Response;
using Json = nlohmann::json;
using conversations::id_text;
using http::on_pool;
using http::on_pool_with;

// Both limits count characters, not bytes; see character_count.
constexpr std::size_t kMaxTitleCharacters = 240;
constexpr std::size_t kMaxDescriptionCharacters = 10000;
// The longest description escaped character by character ("\uXXXX"), with room for the other members.
constexpr std::size_t kTaskBodyLimit = 6 * kMaxDescriptionCharacters + 16 * 1024;
// For the delete route, which reads nothing from a body.
constexpr std::size_t kNoBodyLimit = 1024;
// 9999-12-31: a due time beyond it is a mistake, not a plan.
constexpr std::int64_t kLatestDueAt = 253'402'300'799'999;

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx): "ação" has 6 bytes, of which
// 2 are skipped, so it counts as 4.
std::size_t character_count(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// An id sent as text or as a number.
std::optional<std::int64_t> id_of_member(const Json& value) {
    if (value.is_string()) return text::parse_id(value.get_ref<const std::string&>());
    // A number beyond the signed range turns negative in the conversion and is refused with zero
    // and the negatives; 1.0 is not an integer to the JSON library and is refused too.
    if (value.is_number_integer() && value.get<std::int64_t>() > 0) return value.get<std::int64_t>();
    return std::nullopt;
}

bool is_one_of(std::string_view value, const auto& choices) {
    return std::find(choices.begin(), choices.end(), value) != choices.end();
}

// The members a task body may set, each only when present.
TaskChange read_task_fields(http::BodyReader& body, const Json& json) {
    // Each problem is reported to `body` and reading goes on, except when the JSON is not an
    // object and has no members to look up.
    TaskChange fields;
    if (!json.is_object()) {
        body.fail(std::string(http::texts::kInvalidBody));
        return fields;
    }
    // Tells three cases apart: an absent member gives nullopt and leaves the field alone, null
    // gives an empty text, and a value that is not storable text fails the body.
    auto text_member = [&](const char* name, std::string_view invalid) -> std::optional<std::string> {
        auto found = json.find(name);
        if (found == json.end()) return std::nullopt;
        if (found->is_null()) return std::string();
        if (!found->is_string() || !text::is_storable_text(found->get_ref<const std::string&>())) {
            body.fail(std::string(invalid));
            return std::nullopt;
        }
        return found->get<std::string>();
    };
    // Trimmed before it is measured, so a title of spaces is as good as none and spaces around it
    // do not count towards the limit.
    if (auto title = text_member("title", texts::kTitleRequired)) {
        fields.title = std::string(text::trim(*title));
        if (fields.title->empty()) body.fail(std::string(texts::kTitleRequired));
        if (character_count(*fields.title) > kMaxTitleCharacters)
            body.fail(std::string(texts::kTitleTooLong));
    }
    // Null or "" empties the description, while leaving the member out keeps it.
    fields.description = text_member("description", texts::kInvalidText);
    if (fields.description && character_count(*fields.description) > kMaxDescriptionCharacters)
        body.fail(std::string(texts::kDescriptionTooLong));
    fields.status = text_member("status", texts::kInvalidStatus);
    // A null status arrives here as "" and is refused, since a task cannot be without one; the
    // priority below works alike.
    if (fields.status && !is_one_of(*fields.status, kStatuses)) body.fail(std::string(texts::kInvalidStatus));
    fields.priority = text_member("priority", texts::kInvalidPriority);
    if (fields.priority && !is_one_of(*fields.priority, kPriorities))
        body.fail(std::string(texts::kInvalidPriority));
    if (auto due = json.find("dueAt"); due != json.end()) {
        if (due->is_null()) {
            // due_at is an optional within an optional: the outer one says that the member was
            // sent, the inner one holds the time. emplace sets the outer with an empty inner,
            // meaning "remove the due time"; assigning nullopt would unset the outer and mean
            // "leave it".
            fields.due_at.emplace(std::nullopt);
        } else if (due->is_number_integer() && due->get<std::int64_t>() > 0 &&
                   due->get<std::int64_t>() <= kLatestDueAt) {
            fields.due_at.emplace(due->get<std::int64_t>());
        } else {
            body.fail(std::string(texts::kInvalidDueAt));
        }
    }
    if (auto assignee = json.find("assigneeId"); assignee != json.end()) {
        // Null and "" both mean nobody, so the "" that task_json writes for an unassigned task can
        // be sent back as it is. As with dueAt, the outer optional is set and the inner one left
        // empty.
        if (assignee->is_null() ||
            (assignee->is_string() && assignee->get_ref<const std::string&>().empty())) {
            fields.assignee_id.emplace(std::nullopt);
        } else if (auto id = id_of_member(*assignee)) {
            fields.assignee_id.emplace(*id);
        } else {
            body.fail(std::string(texts::kInvalidAssignee));
        }
    }
    return fields;
}

struct CreateBody {
    TaskChange fields;
    std::optional<std::int64_t> channel_id;
    std::optional<std::int64_t> source_message_id;

    static CreateBody read(http::BodyReader& body, const Json& json) {
        CreateBody create{read_task_fields(body, json),
                          conversations::read_optional_id(body, json, "channelId"),
                          conversations::read_optional_id(body, json, "sourceMessageId")};
        // Only creation insists on a title; create_task reads it without checking again.
        if (!create.fields.title) body.fail(std::string(texts::kTitleRequired));
        // A source message is looked up within its channel, so it cannot come without one.
        if (create.source_message_id && !create.channel_id) body.fail(std::string(texts::kInvalidSource));
        return create;
    }
};

// No member is required here: an update changes what it names, but a title that is sent must still
// not be blank.
struct UpdateBody {
    TaskChange fields;

    static UpdateBody read(http::BodyReader& body, const Json& json) {
        return {read_task_fields(body, json)};
    }
};

// An assignee must be someone of the organisation.
std::optional<Response> refuse_assignee(TaskStore& store, const TaskChange& fields) {
    // The first test asks whether the member was sent, the second whether it names someone;
    // removing the assignee needs no lookup.
    if (fields.assignee_id && *fields.assignee_id && !store.user_exists(**fields.assignee_id))
        return http::error_response(400, texts::kAssigneeNotFound);
    return std::nullopt;
}

// The board is the organisation's: everyone signed in is told, without the viewer's own conversation name.
Json task_event(Task task) {
    // `task` is a copy, so the caller's own still has the name for the reply to the person who
    // asked.
    task.channel_name.reset();
    return task_json(task);
}

Response list_tasks(TaskStore& store, RequestContext& context) {
    TaskFilter filter;
    auto status = conversations::query_value(context, "status");
    // An empty status filters nothing, as if it were absent; an unknown one is refused rather than
    // answered with an empty list.
    if (status && !status->empty()) {
        if (!is_one_of(*status, kStatuses)) return http::error_response(400, texts::kInvalidStatus);
        filter.status = *status;
    }
    auto mine = conversations::query_value(context, "mine");
    // Any other value, "0" and "false" included, lists the tasks without this filter.
    if (mine && (*mine == "1" || *mine == "true")) filter.mine_of = context.user->id;
    auto list = Json::array();
    for (const auto& task : store.list(context.user->id, filter)) list.push_back(task_json(task));
    return http::json_response(200, list);
}

Response create_task(TaskStore& store, channel::KorvelEvents& events, RequestContext& context,
                     const CreateBody& body) {
    const auto user_id = context.user->id;
    if (auto refusal = refuse_assignee(store, body.fields)) return *refusal;
    if (body.channel_id) {
        // Checks the person's place in the channel and, when one is given, the message there, so a
        // task cannot point into a conversation its creator is not in.
        switch (store.check_source(user_id, *body.channel_id, body.source_message_id)) {
            case SourceProblem::not_a_member:
                return http::error_response(403, conversations::texts::kNotAMember);
            case SourceProblem::message_not_found:
                return http::error_response(404, conversations::texts::kMessageNotFound);
            case SourceProblem::none:
                break;
        }
    }
    // On a new task there is nothing to leave alone, so value_or folds the two optional levels
    // into one: an absent due time and a null one both become none, and the same goes for the
    // assignee.
    NewTask task{.title = *body.fields.title,
                 .description = body.fields.description.value_or(""),
                 .priority = body.fields.priority.value_or("normal"),
                 .due_at = body.fields.due_at.value_or(std::nullopt),
                 .assignee_id = body.fields.assignee_id.value_or(std::nullopt),
                 .created_by = user_id,
                 .channel_id = body.channel_id,
                 .source_message_id = body.source_message_id};
    // The event follows the insert within the same write: when create throws, nobody is told of a
    // task that does not exist.
    return store.database().write([&](storage::Connection&) {
        auto created = store.create(task, now_ms());
        events.to_everyone("korvel:task", task_event(created));
        return http::json_response(200, task_json(created));
    });
}

Response update_task(TaskStore& store, channel::KorvelEvents& events, RequestContext& context,
                     const UpdateBody& body) {
    const auto id = context.id("taskId");
    const auto user_id = context.user->id;
    // The right is checked in the transaction that writes, so a task handed to someone else meanwhile is not
    // changed on an old right.
    return store.database().write([&](storage::Connection&) {
        // Looked up before the right is judged, so a missing task answers 404 and one the person
        // may not change answers 403. A refusal returns before anything is written.
        auto task = store.find(id, user_id);
        if (!task) return http::error_response(404, texts::kTaskNotFound);
        if (!may_change(*task, user_id, store.is_administrator(user_id)))
            return http::error_response(403, texts::kMayNotChange);
        if (auto refusal = refuse_assignee(store, body.fields)) return *refusal;
        store.update(id, body.fields, now_ms());
        // Read again after the update, so the event and the reply carry what is stored, including
        // the members this request did not name.
        auto updated = *store.find(id, user_id);
        events.to_everyone("korvel:task", task_event(updated));
        return http::json_response(200, task_json(updated));
    });
}

Response delete_task(TaskStore& store, channel::KorvelEvents& events, RequestContext& context) {
    const auto id = context.id("taskId");
    const auto user_id = context.user->id;
    return store.database().write([&](storage::Connection&) {
        auto task = store.find(id, user_id);
        if (!task) return http::error_response(404, texts::kTaskNotFound);
        // Stricter than an update: the administrator's right is not consulted, so only the creator
        // can delete. It is checked in the write that removes the task.
        if (task->created_by != user_id) return http::error_response(403, texts::kOnlyCreatorDeletes);
        store.remove(id);
        // The row is gone by now, so the event carries just the id, in the same text form as in
        // task_json.
        events.to_everyone("korvel:task-delete", {{"id", id_text(id)}});
        return http::empty_response(204);
    });
}

}  // namespace

// Absence takes three forms here: no due time is null, no assignee is an empty text, and the
// channel, its name and the source message are left out altogether. Readers of the JSON rely on
// these differences, and so does read_task_fields when a task is sent back.
Json task_json(const Task& task) {
    Json json{{"id", id_text(task.id)},
              {"title", task.title},
              {"description", task.description},
              {"status", task.status},
              {"priority", task.priority},
              {"dueAt", task.due_at ? Json(*task.due_at) : Json(nullptr)},
              {"assigneeId", task.assignee_id ? id_text(*task.assignee_id) : std::string()},
              {"createdBy", id_text(task.created_by)},
              {"updatedAt", task.updated_at}};
    // The name has a test of its own because task_event removes it while the channel id stays.
    if (task.channel_id) json["channelId"] = id_text(*task.channel_id);
    if (task.channel_name) json["channelName"] = *task.channel_name;
    if (task.source_message_id) json["sourceMessageId"] = id_text(*task.source_message_id);
    return json;
}

// The handlers keep references to the store and the events, which must therefore outlive the
// router's use of them. The three routes that change tasks share one rate, `broadcast_writes`,
// since each tells everyone; listing is not rated.
void add_task_routes(http::Router& router, TaskStore& store, channel::KorvelEvents& events,
                     PersonRate& broadcast_writes) {
    router.add({"GET", "/api/korvel/tasks", http::Access::signed_in(),
                on_pool([&store](RequestContext& context) { return list_tasks(store, context); })});
    router.add({"POST", "/api/korvel/tasks", http::Access::signed_in().rated(broadcast_writes),
                on_pool_with<CreateBody>([&store, &events](RequestContext& context, const CreateBody& body) {
                    return create_task(store, events, context, body);
                }),
                kTaskBodyLimit});
    // The name in braces is the one update_task and delete_task ask the context for; rename them
    // together.
    router.add({"POST", "/api/korvel/tasks/{taskId:int}", http::Access::signed_in().rated(broadcast_writes),
                on_pool_with<UpdateBody>([&store, &events](RequestContext& context, const UpdateBody& body) {
                    return update_task(store, events, context, body);
                }),
                kTaskBodyLimit});
    router.add(
        {"POST", "/api/korvel/tasks/{taskId:int}/delete", http::Access::signed_in().rated(broadcast_writes),
         on_pool([&store, &events](RequestContext& context) { return delete_task(store, events, context); }),
         kNoBodyLimit});
}

}  // namespace korvel::tasks
