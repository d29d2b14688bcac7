/*
 * Runs the task store against a real database, with accounts, conversations and messages written
 * through their own stores so that a task's links point at existing rows. Most tests create tasks
 * through the fixture's helpers, then read them back with find or list. Both take a viewer's id,
 * because the conversation name on a task depends on who is looking. Listing order is checked by
 * titles, in the order of creation. The last tests cover checking a task's source, the
 * administrator roles, deletion of a conversation under a task, and seeding of the demo board.
 */
#include "modules/tasks/task_store.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "modules/accounts/sql_account_store.h"
#include "modules/conversations/message_repository.h"
#include "modules/conversations/sql_conversation_store.h"
#include "modules/tasks/demo_tasks.h"
#include "support/new_person.h"
#include "support/test_database.h"
#include "util/text.h"

namespace korvel::tasks {
namespace {

using conversations::ConversationType;

// GoogleTest builds a new fixture object for each TEST_F, so stores and clock start over and no
// test may rely on rows another one made.
class TaskStoreTest : public ::testing::Test {
  protected:
    std::int64_t person(const std::string& first_name, std::vector<std::string> roles = {"user"}) {
        auto user = testing::new_person(text::ascii_lower(first_name) + "@x.test");
        user.first_name = first_name;
        user.last_name = "Teste";
        user.roles = std::move(roles);
        return accounts_.create_user(std::move(user));
    }
    // The creator is passed apart from the members, so callers here list the creator among the
    // members as well.
    std::int64_t conversation(ConversationType type, const std::string& name, std::int64_t creator,
                              std::vector<std::int64_t> members) {
        return conversations_.create_conversation({.type = type,
                                                   .name = name,
                                                   .topic = {},
                                                   .is_private = false,
                                                   .created_by = creator,
                                                   .member_ids = std::move(members),
                                                   .team_id = {}});
    }
    // Each call moves the clock on by one before using it, so the first task is stamped 1001, the
    // next 1002, and no two tasks of a test share a creation time.
    Task task(const std::string& title, std::int64_t creator, std::optional<std::int64_t> assignee = {},
              std::optional<std::int64_t> channel = {}, std::optional<std::int64_t> message = {}) {
        return store_.create({.title = title,
                              .description = {},
                              .priority = "normal",
                              .due_at = {},
                              .assignee_id = assignee,
                              .created_by = creator,
                              .channel_id = channel,
                              .source_message_id = message},
                             ++clock_);
    }
    // Keeps the order of the input, so comparing the result with a list of titles checks order as
    // well as content.
    static std::vector<std::string> titles(const std::vector<Task>& tasks) {
        std::vector<std::string> list;
        for (const auto& task : tasks) list.push_back(task.title);
        return list;
    }

    // Must stay the first member: members are initialised in order of declaration, and every store
    // below takes *db_ in its initialiser. Destruction runs in reverse, so the stores go before
    // the database.
    korvel::testing::TestDatabase db_;
    accounts::SqlAccountStore accounts_{*db_};
    conversations::SqlConversationStore conversations_{*db_};
    conversations::MessageRepository messages_{*db_};
    TaskStore store_{*db_};
    std::int64_t clock_ = 1000;
};

TEST_F(TaskStoreTest, ANewTaskIsOpenAndKeepsWhatItWasGiven) {
    const auto ana = person("Ana");
    const auto bia = person("Bia");
    auto created = store_.create({.title = "Fechar o orçamento",
                                  .description = "Até sexta",
                                  .priority = "urgent",
                                  .due_at = 5000,
                                  .assignee_id = bia,
                                  .created_by = ana,
                                  .channel_id = {},
                                  .source_message_id = {}},
                                 1234);
    // The input has no status field; the store itself starts a task as open.
    EXPECT_EQ(created.status, "open");
    EXPECT_EQ(created.updated_at, 1234);
    const auto found = store_.find(created.id, bia);
    // An ASSERT rather than an EXPECT, because the lines below dereference the optional and must
    // not run when it is empty.
    ASSERT_TRUE(found);
    EXPECT_EQ(found->title, "Fechar o orçamento");
    EXPECT_EQ(found->description, "Até sexta");
    EXPECT_EQ(found->priority, "urgent");
    EXPECT_EQ(found->due_at, 5000);
    EXPECT_EQ(found->assignee_id, bia);
    EXPECT_EQ(found->created_by, ana);
    EXPECT_FALSE(found->channel_id);
    // Only one task exists here, so the next id is unused and find answers with an empty optional.
    EXPECT_FALSE(store_.find(created.id + 1, ana));
}

TEST_F(TaskStoreTest, APartialChangeWritesOnlyWhatItNamesAndClearsWhatItEmpties) {
    const auto ana = person("Ana");
    const auto bia = person("Bia");
    auto created = store_.create({.title = "Antes",
                                  .description = "Texto",
                                  .priority = "low",
                                  .due_at = 5000,
                                  .assignee_id = bia,
                                  .created_by = ana,
                                  .channel_id = {},
                                  .source_message_id = {}},
                                 1000);
    // A field left unset in a TaskChange means "leave the column alone", so this change touches
    // the status and the update time and nothing else.
    TaskChange move;
    move.status = "in_progress";
    ASSERT_TRUE(store_.update(created.id, move, 2000));
    auto moved = *store_.find(created.id, ana);
    EXPECT_EQ(moved.status, "in_progress");
    EXPECT_EQ(moved.updated_at, 2000);
    EXPECT_EQ(moved.title, "Antes");
    EXPECT_EQ(moved.due_at, 5000);
    EXPECT_EQ(moved.assignee_id, bia);

    TaskChange clear;
    clear.title = "Depois";
    // The field is an optional inside an optional. An empty outer one means "no change", while
    // emplace(std::nullopt) fills the outer one with an empty inner one, meaning "write empty".
    // Plain assignment of std::nullopt would empty the outer one and leave the old date in place.
    clear.due_at.emplace(std::nullopt);
    clear.assignee_id.emplace(std::nullopt);
    ASSERT_TRUE(store_.update(created.id, clear, 3000));
    auto cleared = *store_.find(created.id, ana);
    EXPECT_EQ(cleared.title, "Depois");
    EXPECT_EQ(cleared.description, "Texto");
    // Set by the first change and not named by the second, so it must survive.
    EXPECT_EQ(cleared.status, "in_progress");
    EXPECT_FALSE(cleared.due_at);
    EXPECT_FALSE(cleared.assignee_id);

    // An id without a task makes update return false, and so does a second remove of the same id.
    EXPECT_FALSE(store_.update(created.id + 1, move, 4000));
    EXPECT_TRUE(store_.remove(created.id));
    EXPECT_FALSE(store_.remove(created.id));
    EXPECT_FALSE(store_.find(created.id, ana));
}

TEST_F(TaskStoreTest, ListingsFilterByStatusAndByMineInCreationOrder) {
    const auto ana = person("Ana");
    const auto bia = person("Bia");
    const auto caio = person("Caio");
    // Ana is creator of the first task and assignee of the second. Bia created the second and
    // third and is assigned the fourth. "Mine" covers both roles, so mine_of gives Ana two tasks
    // and Bia three.
    task("criada pela Ana", ana);
    task("da Bia para a Ana", bia, ana);
    const auto done = task("só da Bia", bia).id;
    task("do Caio para a Bia", caio, bia);
    TaskChange finish;
    finish.status = "done";
    // 9000 is later than the creation stamps 1001 to 1004, so a listing sorted by update time
    // would put this task last instead of third.
    store_.update(done, finish, 9000);

    using Titles = std::vector<std::string>;
    EXPECT_EQ(titles(store_.list(ana, {})),
              (Titles{"criada pela Ana", "da Bia para a Ana", "só da Bia", "do Caio para a Bia"}))
        << "a later change does not move a task";
    EXPECT_EQ(titles(store_.list(ana, {.status = {}, .mine_of = ana})),
              (Titles{"criada pela Ana", "da Bia para a Ana"}));
    EXPECT_EQ(titles(store_.list(bia, {.status = {}, .mine_of = bia})),
              (Titles{"da Bia para a Ana", "só da Bia", "do Caio para a Bia"}));
    EXPECT_EQ(titles(store_.list(bia, {.status = "done", .mine_of = {}})), (Titles{"só da Bia"}));
    // Both filters apply together: three tasks are still open, but only one of them is Caio's.
    EXPECT_EQ(titles(store_.list(caio, {.status = "open", .mine_of = caio})), (Titles{"do Caio para a Bia"}));
}

TEST_F(TaskStoreTest, AListingSendsOnlyTheNewestTasksStillInCreationOrder) {
    const auto ana = person("Ana");
    // Three tasks more than the limit, titled "0" upwards. The three oldest, "0", "1" and "2",
    // must drop out, so the listing begins with "3" and ends with the last one created.
    const auto total = static_cast<int>(TaskStore::kMaxListed) + 3;
    for (int i = 0; i < total; ++i) task(std::to_string(i), ana);
    const auto listed = store_.list(ana, {});
    ASSERT_EQ(listed.size(), TaskStore::kMaxListed);
    EXPECT_EQ(listed.front().title, "3");
    EXPECT_EQ(listed.back().title, std::to_string(total - 1));
}

TEST_F(TaskStoreTest, TheConversationNameIsTheViewersAndOnlyForMembers) {
    const auto ana = person("Ana");
    const auto bia = person("Bia");
    const auto caio = person("Caio");
    // A channel shows its own name. A direct conversation is stored without one and shows the
    // other member's full name, so Ana reads "Bia Teste" where Bia reads "Ana Teste". Caio's
    // conversation with himself as sole member shows his own name.
    const auto channel = conversation(ConversationType::Channel, "financeiro", ana, {ana, bia});
    const auto direct = conversation(ConversationType::Dm, "", ana, {ana, bia});
    const auto notes = conversation(ConversationType::Dm, "", caio, {caio});
    const auto from_channel = task("do canal", ana, {}, channel).id;
    const auto from_direct = task("da conversa", ana, {}, direct).id;
    const auto from_notes = task("das notas", caio, {}, notes).id;

    struct Case {
        std::int64_t task;
        std::int64_t viewer;
        std::optional<std::string> name;
    };
    const std::vector<Case> cases = {
        {from_channel, ana, "financeiro"}, {from_channel, caio, std::nullopt},
        {from_direct, ana, "Bia Teste"},   {from_direct, bia, "Ana Teste"},
        {from_direct, caio, std::nullopt}, {from_notes, caio, "Caio Teste"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.task) + " seen by " + std::to_string(c.viewer));
        const auto found = store_.find(c.task, c.viewer);
        ASSERT_TRUE(found);
        // A viewer outside the conversation still finds the task and its channel id; only the name
        // is withheld.
        EXPECT_TRUE(found->channel_id);
        EXPECT_EQ(found->channel_name, c.name);
        // The listing has to resolve the name just as find does, so each case is checked through
        // both.
        const auto listed = store_.list(c.viewer, {});
        const auto same =
            std::find_if(listed.begin(), listed.end(), [&](const Task& t) { return t.id == c.task; });
        // Stops the test before an end iterator could be dereferenced.
        ASSERT_NE(same, listed.end());
        EXPECT_EQ(same->channel_name, c.name);
    }
}

TEST_F(TaskStoreTest, ASourceMustBeTheCallersConversationAndALiveMessageInIt) {
    const auto ana = person("Ana");
    const auto bia = person("Bia");
    const auto ours = conversation(ConversationType::Group, "grupo", ana, {ana, bia});
    const auto other = conversation(ConversationType::Channel, "outro", bia, {bia});
    const auto here = messages_.insert(
        {.conversation_id = ours, .author_id = bia, .text = "oi", .mention_ids = {}, .created_at = 1});
    const auto there = messages_.insert(
        {.conversation_id = other, .author_id = bia, .text = "lá", .mention_ids = {}, .created_at = 1});
    const auto gone = messages_.insert(
        {.conversation_id = ours, .author_id = ana, .text = "apagada", .mention_ids = {}, .created_at = 1});
    // A soft-deleted message must count as not found, even though it was written in Ana's own
    // conversation.
    messages_.soft_delete(gone);

    struct Case {
        std::int64_t conversation;
        std::optional<std::int64_t> message;
        SourceProblem expected;
    };
    // Ana is the caller and belongs only to the first conversation. A message is optional, but
    // when given it must be in that same conversation. Membership decides first: the message
    // "there" does exist in the other conversation, yet the answer is not_a_member. An unknown
    // conversation gets that same answer.
    const std::vector<Case> cases = {
        {ours, here, SourceProblem::none},
        {ours, std::nullopt, SourceProblem::none},
        {ours, there, SourceProblem::message_not_found},
        {ours, gone, SourceProblem::message_not_found},
        {ours, there + gone + 100, SourceProblem::message_not_found},
        {other, there, SourceProblem::not_a_member},
        {other + 100, std::nullopt, SourceProblem::not_a_member},
    };
    for (const auto& c : cases) {
        // The 0 for a missing message only serves the trace label; check_source receives the empty
        // optional.
        SCOPED_TRACE(std::to_string(c.conversation) + "/" + std::to_string(c.message.value_or(0)));
        EXPECT_EQ(store_.check_source(ana, c.conversation, c.message), c.expected);
    }
}

TEST_F(TaskStoreTest, AdministratorsAreThoseWithAnAdministratorRoleInAnyCase) {
    struct Case {
        const char* name;
        std::vector<std::string> roles;
        bool administrator;
    };
    // A role must match as a whole word, whatever its case, and one match among several roles is
    // enough. "admins" and "team-owner" merely contain a matching word and do not count, nor does
    // an empty list.
    const std::vector<Case> cases = {
        {"Ana", {"admin"}, true},
        {"Bia", {"user", "Administrator"}, true},
        {"Caio", {"SUPER_ADMIN"}, true},
        {"Davi", {"owner"}, true},
        {"Eva", {"superadmin"}, true},
        {"Fabio", {"user"}, false},
        {"Gil", {}, false},
        {"Hugo", {"admins", "team-owner"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(store_.is_administrator(person(c.name, c.roles)), c.administrator);
    }
}

TEST_F(TaskStoreTest, TasksOutliveTheirConversationAndAssigneeButNotTheirLinks) {
    const auto ana = person("Ana");
    const auto bia = person("Bia");
    const auto group = conversation(ConversationType::Group, "grupo", ana, {ana, bia});
    const auto message = messages_.insert(
        {.conversation_id = group, .author_id = bia, .text = "oi", .mention_ids = {}, .created_at = 1});
    const auto id = task("do grupo", ana, bia, group, message).id;
    (*db_).write([&](storage::Connection& connection) {
        // Deletes the row directly in SQL, so the emptied links on the task come from the database
        // and not from any call on the task store.
        connection.prepare("DELETE FROM conversations WHERE id = ?").bind(1, group).run();
    });
    const auto kept = store_.find(id, ana);
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->channel_id);
    EXPECT_FALSE(kept->source_message_id);
    EXPECT_FALSE(kept->channel_name);
    EXPECT_EQ(kept->assignee_id, bia);
}

TEST_F(TaskStoreTest, TheDemoBoardIsSeededOnceAndOnlyWithItsPeople) {
    EXPECT_EQ(seed_demo_tasks(*db_), 0u) << "no demo people: nothing to add";
    // Seeding depends on accounts being there already, so the same call that added nothing above
    // adds tasks once these exist.
    for (const auto* email : {"ricardo.almeida", "fernanda.ribeiro", "bruno.costa", "juliana.souza"})
        accounts_.create_user(testing::new_person(std::string(email) + "@demo.korvel.test"));
    const auto added = seed_demo_tasks(*db_);
    EXPECT_GE(added, 2u);
    const auto listed = store_.list(1, {});
    // An unfiltered listing returns the whole board, so its length must equal the count that
    // seeding reported.
    EXPECT_EQ(listed.size(), added);
    // The store creates tasks as open, so the demo board must also hold some that have moved on.
    EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [](const Task& t) { return t.status != "open"; }));
    EXPECT_EQ(seed_demo_tasks(*db_), 0u) << "a second run adds nothing";
    EXPECT_EQ(store_.list(1, {}).size(), added);
}

}  // namespace
}  // namespace korvel::tasks
