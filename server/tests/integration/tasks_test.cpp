/*
 * Exercises the task endpoints over HTTP: who may change or delete a task, what the lists hold,
 * which bodies are refused, and what a task tells of the conversation it came from. The tests act
 * as demo people through one DemoService shared by the suite, so tasks left by one test are still
 * on the board in the next. Checks therefore look for particular ids or compare counts before and
 * after, and do not expect a board of a known size.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "support/demo_service.h"

namespace korvel::testing {
namespace {

using nlohmann::json;

const std::string kAdmin = "admin@demo.korvel.test";

// Repeats whole characters, so `times` counts characters and not bytes: "é" repeated 240 times is
// 480 bytes of UTF-8.
std::string utf8_repeat(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// Keeps the order of the list, which the creation-order check depends on.
std::vector<std::string> ids_of(const json& list) {
    std::vector<std::string> ids;
    for (const auto& task : list) ids.push_back(task.at("id"));
    return ids;
}

bool has(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// One service for the suite: "financeiro" is Helena's, Mariana's and Gustavo's, not Bruno's.
class TasksTest : public ::testing::Test {
  protected:
    // Runs once, before the first test. The conversation is looked up as Mariana because
    // conversation() throws for a person who does not see it listed.
    static void SetUpTestSuite() {
        service_ = std::make_unique<DemoService>();
        finance_ = service_->conversation("mariana", "financeiro");
    }
    // Ends the service with the suite and not at static destruction, when the program exits.
    static void TearDownTestSuite() { service_.reset(); }

    // Goes through ok(), so a refused creation fails the test here. Tests that expect a refusal
    // use call() and look at the status.
    static json create(const std::string& person, const json& body) {
        return service_->ok(person, "POST", "/api/korvel/tasks", body);
    }
    // Answers the id of the new message, ready to be a task's sourceMessageId. The person must be
    // able to write in the conversation, or ok() fails the test.
    static std::string message_in(const std::string& person, const std::string& conversation,
                                  const std::string& text) {
        return service_
            ->ok(person, "POST", "/api/korvel/channels/" + conversation + "/messages", {{"text", text}})
            .at("id");
    }
    // Finds the task in the list this person gets, so it shows what that person may see of it.
    // Null means the task is not in the list, which is how the tests tell that it was deleted.
    // `query` is added to the path as it stands and must bring its own "?".
    static json listed(const std::string& person, const std::string& id, const std::string& query = "") {
        for (const auto& task : service_->ok(person, "GET", "/api/korvel/tasks" + query))
            if (task.at("id") == id) return task;
        return nullptr;
    }

    static inline std::unique_ptr<DemoService> service_;
    static inline std::string finance_;
};

TEST_F(TasksTest, OnlyAdministratorsTheCreatorAndTheAssigneeChangeAndOnlyTheCreatorDeletes) {
    // `change` and `remove` are the statuses expected from the two routes.
    struct Case {
        std::string person;
        int change;
        int remove;
    };
    // The creator comes last: her delete ends the task.
    const std::vector<Case> cases = {
        {"bruno", 403, 403},
        {"gustavo", 200, 403},
        {kAdmin, 200, 403},
        {"mariana", 200, 204},
    };
    // Mariana creates and Gustavo is assigned, so the cases cover a bystander, the assignee, an
    // administrator and the creator.
    const auto task =
        create("mariana", {{"title", "Conferir repasses"}, {"assigneeId", service_->id("gustavo")}});
    const std::string id = task.at("id");
    const auto path = "/api/korvel/tasks/" + id;
    // Without a session the answer is 401 for changing, deleting, listing and creating alike.
    for (const auto& route : {path, path + "/delete"})
        EXPECT_EQ(service_->call("", "POST", route, {{"status", "done"}}).status, 401) << route;
    EXPECT_EQ(service_->call("", "GET", "/api/korvel/tasks").status, 401);
    EXPECT_EQ(service_->call("", "POST", "/api/korvel/tasks", {{"title", "x"}}).status, 401);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.person);
        // A title of its own for each person tells a refused change from what an earlier case
        // left: Bruno's refusal must leave "Conferir repasses", not "Conferir repasses de bruno".
        const auto title = "Conferir repasses de " + c.person;
        const auto changed =
            service_->call(c.person, "POST", path, {{"title", title}, {"status", "blocked"}});
        EXPECT_EQ(changed.status, c.change) << changed.body;
        if (c.change == 200) {
            EXPECT_EQ(changed.json().at("title"), title);
            EXPECT_EQ(changed.json().at("status"), "blocked");
            EXPECT_EQ(changed.json().at("createdBy"), service_->id("mariana"))
                << "a change keeps the creator";
        } else {
            EXPECT_FALSE(changed.json().at("error").get<std::string>().empty());
            EXPECT_NE(listed("mariana", id).at("title"), title) << "a refused change writes nothing";
        }
        const auto removed = service_->call(c.person, "POST", path + "/delete");
        EXPECT_EQ(removed.status, c.remove) << removed.body;
        // Both sides must agree: the task is still listed after each 403 and gone after the 204.
        EXPECT_EQ(listed("mariana", id).is_null(), c.remove == 204);
    }
    // A deleted task is 404 even for its creator, while an id that is not a number is 400.
    EXPECT_EQ(service_->call("mariana", "POST", path, {{"status", "open"}}).status, 404);
    EXPECT_EQ(service_->call("mariana", "POST", path + "/delete").status, 404);
    EXPECT_EQ(service_->call("mariana", "POST", "/api/korvel/tasks/abc", {{"status", "open"}}).status, 400);
}

TEST_F(TasksTest, AnAssigneeWhoHandsTheTaskOnLosesTheRightToChangeIt) {
    const auto task = create("mariana", {{"title", "Emitir notas"}, {"assigneeId", service_->id("gustavo")}});
    const auto path = "/api/korvel/tasks/" + task.at("id").get<std::string>();
    // Gustavo may do this only because he is the assignee at that moment. The right follows the
    // current assignee, so the same change to the status is refused to him right after.
    const auto handed = service_->ok("gustavo", "POST", path, {{"assigneeId", service_->id("helena")}});
    EXPECT_EQ(handed.at("assigneeId"), service_->id("helena"));
    EXPECT_EQ(service_->call("gustavo", "POST", path, {{"status", "done"}}).status, 403);
    // Helena clears the assignee and so gives up her own right as well: she did not create the
    // task, and her next change gets 403.
    EXPECT_EQ(service_->ok("helena", "POST", path, {{"assigneeId", ""}}).at("assigneeId"), "");
    EXPECT_EQ(service_->call("helena", "POST", path, {{"status", "done"}}).status, 403);
}

TEST_F(TasksTest, MineListsWhatTheCallerCreatedOrWasGivenAndTheBoardListsAll) {
    // Three tasks cover the ways to stand to Camila: created by her, given to her, and neither.
    const std::string own = create("camila", {{"title", "Minha"}}).at("id");
    const std::string given =
        create("lucas", {{"title", "Para a Camila"}, {"assigneeId", service_->id("camila")}}).at("id");
    const std::string others =
        create("lucas", {{"title", "Para o Bruno"}, {"assigneeId", service_->id("bruno")}}).at("id");
    // Makes this the one finished task among Camila's, for the combined filter at the end.
    service_->ok("camila", "POST", "/api/korvel/tasks/" + given, {{"status", "done"}});

    const auto mine = ids_of(service_->ok("camila", "GET", "/api/korvel/tasks?mine=1"));
    EXPECT_TRUE(has(mine, own));
    EXPECT_TRUE(has(mine, given));
    EXPECT_FALSE(has(mine, others));
    // Looks at each listed task, so one left by another test that is not Camila's would be caught
    // too.
    for (const auto& task : service_->ok("camila", "GET", "/api/korvel/tasks?mine=1"))
        EXPECT_TRUE(task.at("createdBy") == service_->id("camila") ||
                    task.at("assigneeId") == service_->id("camila"));

    const auto board = ids_of(service_->ok("camila", "GET", "/api/korvel/tasks"));
    EXPECT_TRUE(has(board, own) && has(board, given) && has(board, others));
    // The presence check before this one matters: were `others` missing, find would answer end()
    // and the comparison would still hold.
    EXPECT_LT(std::find(board.begin(), board.end(), own), std::find(board.begin(), board.end(), others))
        << "creation order";

    const auto done = ids_of(service_->ok("camila", "GET", "/api/korvel/tasks?mine=1&status=done"));
    // An exact match, unlike the checks above. It holds as long as no other test in the suite
    // leaves Camila a finished task.
    EXPECT_EQ(done, std::vector<std::string>{given});
    // An unknown status is an error and not a filter that matches nothing.
    EXPECT_EQ(service_->call("camila", "GET", "/api/korvel/tasks?status=feito").status, 400);
}

TEST_F(TasksTest, ABodyThatDoesNotMakeATaskIsRefusedWithItsReason) {
    // Two real messages: one in a conversation Bruno is not in, one where he is. With them the
    // cases can tell a message that does not exist from one that is out of his reach.
    const auto secret = message_in("mariana", finance_, "Repasse do mês");
    const auto geral = service_->conversation("bruno", "geral");
    const auto in_geral = message_in("bruno", geral, "Bom dia");
    struct Case {
        const char* name;
        json body;
        int status;
        std::string error;
    };
    // The long texts are one past their limits, 241 against 240 and 10001 against 10000. Bruno
    // gets the same 403 for the finance conversation, with or without a message, as for a
    // conversation that does not exist, so the answer does not tell him which it is. A message
    // that exists, but not in the conversation named, is 404.
    const std::vector<Case> cases = {
        {"no title", {{"description", "x"}}, 400, "Informe o título da tarefa."},
        {"blank title", {{"title", "   "}}, 400, "Informe o título da tarefa."},
        {"title not text", {{"title", 12}}, 400, "Informe o título da tarefa."},
        {"long title",
         {{"title", utf8_repeat("a", 241)}},
         400,
         "O título da tarefa deve ter no máximo 240 caracteres."},
        {"long description",
         {{"title", "t"}, {"description", utf8_repeat("d", 10001)}},
         400,
         "A descrição da tarefa deve ter no máximo 10000 caracteres."},
        {"priority", {{"title", "t"}, {"priority", "máxima"}}, 400, "Prioridade de tarefa inválida."},
        {"due time", {{"title", "t"}, {"dueAt", "amanhã"}}, 400, "Prazo da tarefa inválido."},
        {"negative due time", {{"title", "t"}, {"dueAt", -5}}, 400, "Prazo da tarefa inválido."},
        {"assignee id", {{"title", "t"}, {"assigneeId", "fulano"}}, 400, "Responsável inválido."},
        {"unknown assignee", {{"title", "t"}, {"assigneeId", "999999"}}, 400, "Responsável não encontrado."},
        {"message without conversation",
         {{"title", "t"}, {"sourceMessageId", in_geral}},
         400,
         "Conversa ou mensagem de origem inválida."},
        {"not a member",
         {{"title", "t"}, {"channelId", finance_}},
         403,
         "Você não participa desta conversa."},
        {"not a member, with a message",
         {{"title", "t"}, {"channelId", finance_}, {"sourceMessageId", secret}},
         403,
         "Você não participa desta conversa."},
        {"message elsewhere",
         {{"title", "t"}, {"channelId", geral}, {"sourceMessageId", secret}},
         404,
         "Mensagem não encontrada."},
        {"unknown conversation",
         {{"title", "t"}, {"channelId", "999999"}},
         403,
         "Você não participa desta conversa."},
        {"not an object", json::array({"t"}), 400, "Corpo da requisição inválido."},
    };
    // The board holds tasks of other tests, so only the difference counts.
    const auto before = service_->ok("bruno", "GET", "/api/korvel/tasks").size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = service_->call("bruno", "POST", "/api/korvel/tasks", c.body);
        EXPECT_EQ(answer.status, c.status) << answer.body;
        // A missing "error" field reads as an empty text and shows up as a mismatch, where at()
        // would throw and end the loop.
        EXPECT_EQ(answer.json().value("error", ""), c.error);
    }
    EXPECT_EQ(service_->ok("bruno", "GET", "/api/korvel/tasks").size(), before) << "nothing was stored";

    // The same rules hold for a change.
    const auto path =
        "/api/korvel/tasks/" + create("bruno", {{"title", "Válida"}}).at("id").get<std::string>();
    // In each entry the outer braces make the pair, the next ones the JSON object and the inner
    // ones its single field. One field is changed at a time, so the error can only come from that
    // field.
    for (const auto& [body, error] : std::vector<std::pair<json, std::string>>{
             {{{"title", ""}}, "Informe o título da tarefa."},
             {{{"status", "arquivada"}}, "Status de tarefa inválido."},
             {{{"assigneeId", "999999"}}, "Responsável não encontrado."},
         }) {
        const auto answer = service_->call("bruno", "POST", path, body);
        EXPECT_EQ(answer.status, 400) << body.dump();
        EXPECT_EQ(answer.json().value("error", ""), error);
    }
    // The id is what follows the last slash: "/api/korvel/tasks/17" gives "17". The old title
    // shows that the refused changes wrote nothing.
    EXPECT_EQ(listed("bruno", path.substr(path.rfind('/') + 1)).at("title"), "Válida");
}

TEST_F(TasksTest, ANewTaskIsOpenTrimmedAndTheCallersWhateverTheBodySays) {
    // Larger than a 32-bit integer can hold, so a value cut short on its way through the service
    // would not compare equal.
    const auto due = 1'900'000'000'000LL;
    // The status, the creator and the unknown field are ignored and not refused: the service sets
    // the first two itself, "open" and the caller.
    const auto task = create("bruno", {{"title", "  Revisar fotos  "},
                                       {"status", "done"},
                                       {"createdBy", service_->id("helena")},
                                       {"priority", "high"},
                                       {"dueAt", due},
                                       {"title_extra", true}});
    EXPECT_EQ(task.at("title"), "Revisar fotos");
    EXPECT_EQ(task.at("status"), "open");
    EXPECT_EQ(task.at("createdBy"), service_->id("bruno"));
    EXPECT_EQ(task.at("priority"), "high");
    EXPECT_EQ(task.at("dueAt"), due);
    EXPECT_EQ(task.at("assigneeId"), "");
    EXPECT_EQ(task.at("description"), "");
    EXPECT_GT(task.at("updatedAt").get<std::int64_t>(), 0);

    // 240 characters of two bytes each fit: the limit counts characters.
    EXPECT_EQ(create("bruno", {{"title", utf8_repeat("é", 240)}}).at("title"), utf8_repeat("é", 240));

    const auto path = "/api/korvel/tasks/" + task.at("id").get<std::string>();
    // An explicit null clears the field, while a field left out of the body keeps its value.
    const auto cleared = service_->ok("bruno", "POST", path, {{"dueAt", nullptr}});
    EXPECT_TRUE(cleared.at("dueAt").is_null());
    EXPECT_EQ(cleared.at("priority"), "high") << "what the change leaves out stays";
    // Not strictly greater, because both writes can fall on the same clock reading.
    EXPECT_GE(cleared.at("updatedAt").get<std::int64_t>(), task.at("updatedAt").get<std::int64_t>());
}

TEST_F(TasksTest, ATaskFromAMessageNamesItsConversationToItsMembersOnly) {
    const auto message = message_in("gustavo", finance_, "Enviar o boleto da turma de Direito");
    // Mariana did not write the message. Being in its conversation is enough to make a task from
    // it.
    const auto task = create("mariana", {{"title", "Enviar o boleto"},
                                         {"description", "Enviar o boleto da turma de Direito"},
                                         {"channelId", finance_},
                                         {"sourceMessageId", message}});
    const std::string id = task.at("id");
    EXPECT_EQ(task.at("channelId"), finance_);
    EXPECT_EQ(task.at("sourceMessageId"), message);
    EXPECT_EQ(task.at("channelName"), "financeiro");
    EXPECT_EQ(listed("gustavo", id).at("channelName"), "financeiro");
    // Bruno is outside the conversation: he sees the task and the conversation's id, but the field
    // with its name is absent, not blank.
    const auto outsider = listed("bruno", id);
    // Stops the test here, since at() on a null value would throw.
    ASSERT_FALSE(outsider.is_null()) << "the board is the organisation's";
    EXPECT_EQ(outsider.at("channelId"), finance_);
    EXPECT_FALSE(outsider.contains("channelName"));

    // A direct conversation is named after the other person, so one task shows "Juliana Souza" to
    // Bruno and "Bruno Costa" to Juliana.
    const auto juliana_dm = service_->conversation("bruno", "Juliana Souza");
    const auto from_dm =
        create("bruno", {{"title", "Responder a Juliana"},
                         {"channelId", juliana_dm},
                         {"sourceMessageId", message_in("juliana", juliana_dm, "Pode me ligar?")}});
    EXPECT_EQ(from_dm.at("channelName"), "Juliana Souza");
    EXPECT_EQ(listed("juliana", from_dm.at("id").get<std::string>()).at("channelName"), "Bruno Costa");
}

TEST_F(TasksTest, AnOversizedBodyIsRefusedBeforeItIsRead) {
    // The description is also far over its own limit of 10000 characters, which would answer 400.
    // Getting 413 shows that the size of the body is judged first.
    const auto answer = service_->call("bruno", "POST", "/api/korvel/tasks",
                                       {{"title", "t"}, {"description", std::string(200'000, 'x')}});
    EXPECT_EQ(answer.status, 413) << answer.body;
}

}  // namespace
}  // namespace korvel::testing
