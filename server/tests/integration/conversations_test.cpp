/*
 * Signs in as several demo people, sends requests to the conversation, message, team and search
 * routes of one running service, and checks status codes and JSON answers. The fixture starts that
 * service once, so whatever a test writes is still there for the next one; tests therefore build
 * their own groups or teams, or put back what they changed. Setup steps and reads go through `ok`,
 * which yields the parsed body, while refusals go through `call`, which yields the status and raw
 * body to compare. Ids travel as strings throughout, and one conversation id, fetched at start,
 * serves as the private place outsiders must not reach.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>
#include <tuple>

#include "support/demo_service.h"

namespace korvel::testing {
namespace {

using nlohmann::json;

// Searching resumes after the inserted text, so a replacement that itself contains `from` is not
// expanded again. `from` must not be empty: an empty pattern matches at each position and the loop
// would never end.
std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Wall-clock milliseconds since the Unix epoch, the unit in which the tests give `scheduledAt`.
std::int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Compares against string ids, so a numeric id would never match. An empty list gives false, and
// an element without an "id" key throws, which is why search hits, keyed by "messageId", are
// looked up another way.
bool lists_id(const json& list, const std::string& id) {
    return std::any_of(list.begin(), list.end(), [&id](const json& item) { return item.at("id") == id; });
}

// One service for the suite: "financeiro" is private to Helena, Mariana (its owner) and Gustavo; Bruno is in
// other conversations only.
class ConversationsTest : public ::testing::Test {
  protected:
    // Runs once, before the first test. The service has to exist before the id can be looked up,
    // and the lookup is made as Mariana because she can see the conversation.
    static void SetUpTestSuite() {
        service_ = std::make_unique<DemoService>();
        finance_ = service_->conversation("mariana", "financeiro");
    }
    // Destroys the service right after the last test instead of leaving it to static destruction
    // at process exit.
    static void TearDownTestSuite() { service_.reset(); }

    // Posts a message and gives back its id. Being static, it can be called from the sender
    // threads of the paging test without a fixture instance.
    static std::string send(const std::string& person, const std::string& conversation, const json& body) {
        return (*service_)
            .ok(person, "POST", "/api/korvel/channels/" + conversation + "/messages", body)
            .at("id");
    }
    // `query` is appended as it stands, so it must bring its own "?" and any escaping. Pages come
    // oldest message first, which the callers that take `front()` as the oldest rely on.
    static json messages(const std::string& person, const std::string& conversation,
                         const std::string& query = "") {
        return service_->ok(person, "GET", "/api/korvel/channels/" + conversation + "/messages" + query);
    }
    // Finds the conversation in this person's own listing, so name, unread count, mute and pin are
    // as that person sees them. When it is not listed the result is JSON null, and a following
    // `at("name")` throws and fails the test.
    static json channel_of(const std::string& person, const std::string& id) {
        for (const auto& channel : service_->ok(person, "GET", "/api/korvel/channels"))
            if (channel.at("id") == id) return channel;
        return nullptr;
    }

    // Shared by the whole suite; messages, drafts and memberships outlive the test that made them.
    static inline std::unique_ptr<DemoService> service_;
    // Id of "financeiro", used as the conversation Bruno and Lucas have no access to.
    static inline std::string finance_;
};

// Tells what the ordinary member Gustavo should get: success for `member`, 403 for `owner`.
// Mariana succeeds under both.
enum class Allowed { member, owner };

// One row of the rights table. Placeholders may appear in the target and inside body strings, and
// are filled in just before the calls.
struct RouteCase {
    const char* method;
    const char* target;  // {c}: the conversation, {m}: a message Mariana wrote there, {helena}: her id
    // Null stands for a request without content, and skips the placeholder step.
    json body;
    Allowed allowed;
};

// Sends each route four times: signed out, as an outsider, as a plain member and as the owner. The
// refused calls come first, so a refusal that still had an effect could spoil the owner's call
// after it.
TEST_F(ConversationsTest, EveryConversationRouteRefusesWhoHasNoRight) {
    // Mariana writes the message because she must be its author as well as the conversation's
    // owner: the row that edits {m} expects her to succeed and Gustavo to be refused.
    const auto message = send("mariana", finance_, {{"text", "Fechamento do mês"}});
    // Rows share one conversation and one message, so their order matters. Bodies mostly switch
    // things off or restate current values, keeping the conversation private and the message in
    // place for later rows. The row that removes Helena has to stay last, after the one that adds
    // her.
    const std::vector<RouteCase> cases = {
        {"GET", "/api/korvel/channels/{c}/messages", nullptr, Allowed::member},
        {"POST", "/api/korvel/channels/{c}/messages", {{"text", "oi"}}, Allowed::member},
        {"POST", "/api/korvel/channels/{c}/read", nullptr, Allowed::member},
        {"POST", "/api/korvel/channels/{c}/unread", nullptr, Allowed::member},
        {"GET", "/api/korvel/channels/{c}/reads", nullptr, Allowed::member},
        {"POST", "/api/korvel/channels/{c}/mute", {{"muted", false}}, Allowed::member},
        {"POST", "/api/korvel/channels/{c}/pin", {{"pinned", false}}, Allowed::member},
        {"GET", "/api/korvel/channels/{c}/draft", nullptr, Allowed::member},
        {"POST", "/api/korvel/channels/{c}/draft", {{"text", ""}}, Allowed::member},
        {"GET", "/api/korvel/channels/{c}/members", nullptr, Allowed::member},
        {"POST",
         "/api/korvel/channels/{c}/attachments/sign",
         {{"filename", "a.txt"}, {"contentType", "text/plain"}, {"size", 3}},
         Allowed::member},
        {"POST", "/api/korvel/channels/{c}/forward", {{"sourceMessageId", "{m}"}}, Allowed::member},
        {"POST",
         "/api/korvel/scheduled-messages",
         {{"channelId", "{c}"}, {"text", "depois"}, {"scheduledAt", now_ms() + 86'400'000}},
         Allowed::member},
        {"POST", "/api/korvel/messages/{m}/pin", {{"pinned", false}}, Allowed::member},
        {"POST", "/api/korvel/messages/{m}/reactions", {{"emoji", "👍"}}, Allowed::member},
        {"POST", "/api/korvel/messages/{m}/saved", {{"saved", false}}, Allowed::member},
        {"POST", "/api/korvel/messages/{m}/report", {{"reason", "spam"}, {"details", ""}}, Allowed::member},
        {"POST", "/api/korvel/messages/{m}", {{"text", "Fechamento do mês (revisto)"}}, Allowed::owner},
        {"POST",
         "/api/korvel/channels/{c}/update",
         {{"name", "financeiro"}, {"topic", "Contratos"}, {"private", true}},
         Allowed::owner},
        {"POST", "/api/korvel/channels/{c}/members", {{"memberIds", {"{helena}"}}}, Allowed::owner},
        {"POST", "/api/korvel/channels/{c}/members/{helena}/remove", nullptr, Allowed::owner},
    };
    for (const auto& route : cases) {
        // Takes its text by value, since it rewrites the copy once per placeholder. With
        // conversation id 12, "/channels/{c}/read" becomes "/channels/12/read".
        auto fill = [&](std::string text) {
            text = replace_all(text, "{c}", finance_);
            text = replace_all(text, "{m}", message);
            return replace_all(text, "{helena}", service_->id("helena"));
        };
        const auto target = fill(route.target);
        // The body is turned into text, filled in and parsed again, which reaches placeholders at
        // any depth. Ids stay JSON strings because the quotes around the placeholder remain. This
        // works as long as an id holds no character that JSON would need to escape.
        const auto body = route.body.is_null() ? json(nullptr) : json::parse(fill(route.body.dump()));
        SCOPED_TRACE(std::string(route.method) + " " + target);
        // An empty person means a caller who is not signed in. That must be answered 401, distinct
        // from the 403 given to a known person without rights.
        EXPECT_EQ(service_->call("", route.method, target, body).status, 401);
        const auto outsider = service_->call("bruno", route.method, target, body);
        EXPECT_EQ(outsider.status, 403) << outsider.body;
        EXPECT_FALSE(outsider.json().at("error").get<std::string>().empty());
        const auto member = service_->call("gustavo", route.method, target, body);
        if (route.allowed == Allowed::member) {
            // Both codes count as success, as some routes answer with a body and others without
            // one.
            EXPECT_TRUE(member.status == 200 || member.status == 204) << member.body;
        } else {
            EXPECT_EQ(member.status, 403) << member.body;
        }
        // For member routes this repeats what Gustavo just did, so such a route must also accept
        // being called by a second person on the same conversation or message.
        const auto owner = service_->call("mariana", route.method, target, body);
        EXPECT_TRUE(owner.status == 200 || owner.status == 204) << owner.body;
    }
    // Removed by the last case: back in for the other tests.
    service_->ok("mariana", "POST", "/api/korvel/channels/" + finance_ + "/members",
                 {{"memberIds", {service_->id("helena")}}});
}

// Looks for leaks through listings, where a private conversation could show up by id or by content
// even though its own routes refuse. Each of Bruno's lists is checked against what Mariana sees or
// wrote.
TEST_F(ConversationsTest, APrivateChannelShowsInNoListingOfAnOutsider) {
    const auto secret = send("mariana", finance_, {{"text", "Repasse sigiloso das formaturas"}});
    EXPECT_FALSE(lists_id(service_->ok("bruno", "GET", "/api/korvel/channels"), finance_));
    EXPECT_TRUE(lists_id(service_->ok("mariana", "GET", "/api/korvel/channels"), finance_));
    // The loop also passes when Bruno gets no hits at all, so Mariana's search just below is
    // needed to show that the message can be found.
    for (const auto& hit : service_->ok("bruno", "GET", "/api/korvel/messages/search?q=sigiloso"))
        EXPECT_NE(hit.at("messageId"), secret);
    // Exactly one hit is expected, so the word must not appear in any other message Mariana can
    // read, including ones added by new tests in this suite.
    EXPECT_EQ(service_->ok("mariana", "GET", "/api/korvel/messages/search?q=sigiloso").size(), 1u);
    // A team listing carries the ids of its channels, and even the bare id must not reach Bruno.
    for (const auto& team : service_->ok("bruno", "GET", "/api/korvel/teams"))
        EXPECT_FALSE(std::count(team.at("channelIds").begin(), team.at("channelIds").end(), finance_));
    for (const auto& file : service_->ok("bruno", "GET", "/api/korvel/files"))
        EXPECT_NE(file.at("channelId"), finance_);
    for (const auto& saved : service_->ok("bruno", "GET", "/api/korvel/saved-messages"))
        EXPECT_NE(saved.at("channelId"), finance_);
}

// Opening the conversation from either side has to lead to the same id, whoever asks first. Its
// name is worked out per viewer, so Lucas reads Helena's name where she reads his.
TEST_F(ConversationsTest, ADirectConversationIsOnePerPairAndNamedForTheOtherPerson) {
    const auto first =
        service_->ok("lucas", "POST", "/api/korvel/channels/dm", {{"userId", service_->id("helena")}});
    const auto again =
        service_->ok("helena", "POST", "/api/korvel/channels/dm", {{"userId", service_->id("lucas")}});
    EXPECT_EQ(first.at("id"), again.at("id"));
    EXPECT_EQ(channel_of("lucas", first.at("id")).at("name"), "Helena Duarte");
    EXPECT_EQ(channel_of("helena", first.at("id")).at("name"), "Lucas Oliveira");

    // A person may open a conversation with themselves. It has a single member, bears that
    // person's own name, and is found again rather than created twice, just like one between two
    // people.
    const auto notes =
        service_->ok("lucas", "POST", "/api/korvel/channels/dm", {{"userId", service_->id("lucas")}});
    EXPECT_NE(notes.at("id"), first.at("id"));
    const auto channel = channel_of("lucas", notes.at("id"));
    EXPECT_EQ(channel.at("memberIds"), json::array({service_->id("lucas")}));
    EXPECT_EQ(channel.at("name"), "Lucas Oliveira");
    EXPECT_EQ(service_->ok("lucas", "POST", "/api/korvel/channels/dm", {{"userId", service_->id("lucas")}})
                  .at("id"),
              notes.at("id"));
    // Well-formed id, but no such person: 404, not a new conversation.
    EXPECT_EQ(service_->call("lucas", "POST", "/api/korvel/channels/dm", {{"userId", "999999"}}).status, 404);
}

// Lucas has written after Camila's two messages, which tells apart counting what others sent from
// simply counting what came last.
TEST_F(ConversationsTest, UnreadAndMentionsCountFromTheReadPosition) {
    const auto group =
        service_
            ->ok("camila", "POST", "/api/korvel/channels/group",
                 {{"name", "Contagem"}, {"memberIds", {service_->id("lucas"), service_->id("juliana")}}})
            .at("id")
            .get<std::string>();
    send("camila", group, {{"text", "um"}});
    // The mention list names Bruno, who is outside the group. The message must still be accepted,
    // with his id having no effect on the counts.
    send("camila", group,
         {{"text", "dois @Lucas"}, {"mentionIds", {service_->id("lucas"), service_->id("bruno")}}});
    send("lucas", group, {{"text", "meu"}});
    auto lucas = channel_of("lucas", group);
    // Of "um", "dois @Lucas" and "meu", the first two are by someone else, so unread is 2 and
    // mentions is 1. Sending "meu" neither counted for Lucas nor marked the earlier messages as
    // read. Camila, who wrote the other two, has just "meu" unread.
    EXPECT_EQ(lucas.at("unread"), 2);
    EXPECT_EQ(lucas.at("mentions"), 1) << "Bruno is no member: his mention does not count anywhere";
    EXPECT_EQ(lucas.at("lastMessagePreview"), "meu");
    EXPECT_EQ(channel_of("camila", group).at("unread"), 1);

    service_->ok("lucas", "POST", "/api/korvel/channels/" + group + "/read");
    lucas = channel_of("lucas", group);
    EXPECT_EQ(lucas.at("unread"), 0);
    EXPECT_EQ(lucas.at("mentions"), 0);
    const auto reads = service_->ok("camila", "GET", "/api/korvel/channels/" + group + "/reads");
    // One entry is expected: Juliana has not read anything, and Camila, who asks, is not listed
    // herself.
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].at("userId"), service_->id("lucas"));

    // Marking as unread after reading gives a count of 1, not the earlier 2.
    service_->ok("lucas", "POST", "/api/korvel/channels/" + group + "/unread");
    EXPECT_EQ(channel_of("lucas", group).at("unread"), 1);
    // Mute and pin belong to the person, not the group, so Camila's view must stay unmuted.
    service_->ok("lucas", "POST", "/api/korvel/channels/" + group + "/mute", {{"muted", true}});
    service_->ok("lucas", "POST", "/api/korvel/channels/" + group + "/pin", {{"pinned", true}});
    lucas = channel_of("lucas", group);
    EXPECT_TRUE(lucas.at("muted").get<bool>());
    EXPECT_TRUE(lucas.at("pinned").get<bool>());
    EXPECT_FALSE(channel_of("camila", group).at("muted").get<bool>());
}

// Three people write at once while one of them reads, then the full history is walked page by page
// and checked for gaps, repeats and order.
TEST_F(ConversationsTest, PagesStayWholeAndOrderedWhileOthersSend) {
    const auto group =
        service_
            ->ok("bruno", "POST", "/api/korvel/channels/group",
                 {{"name", "Paginação"}, {"memberIds", {service_->id("juliana"), service_->id("camila")}}})
            .at("id")
            .get<std::string>();
    // Three senders with 15 messages each make the 45 expected at the end.
    constexpr int kPerSender = 15;
    std::vector<std::thread> senders;
    for (const std::string person : {"bruno", "juliana", "camila"}) {
        // `person` is copied because the loop variable is gone before the thread finishes; `group`
        // may be a reference, since it outlives the joins.
        senders.emplace_back([&group, person] {
            for (int i = 0; i < kPerSender; ++i)
                send(person, group, {{"text", person + " " + std::to_string(i)}});
        });
    }
    // Pages read while the sends go on never repeat or reorder what they hold.
    for (int round = 0; round < 5; ++round) {
        // Ids are compared as numbers, because as text "10" would sort before "9". Checks here
        // must stay non-fatal: returning before the threads are joined would destroy running
        // `std::thread` objects and end the process. An empty or one-message page simply skips the
        // inner loop.
        const auto page = messages("bruno", group, "?limit=10");
        for (std::size_t i = 1; i < page.size(); ++i)
            EXPECT_LT(std::stoll(page[i - 1].at("id").get<std::string>()),
                      std::stoll(page[i].at("id").get<std::string>()));
    }
    for (auto& sender : senders) sender.join();

    std::vector<long long> ids;
    // The walk starts at the newest page and goes back, asking each time for what lies before the
    // oldest id it holds. With 45 messages and 7 a page it gets six full pages, one of 3, then an
    // empty one that ends the loop.
    auto page = messages("bruno", group, "?limit=7");
    while (!page.empty()) {
        std::vector<long long> page_ids;
        for (const auto& message : page) page_ids.push_back(std::stoll(message.at("id").get<std::string>()));
        EXPECT_TRUE(std::is_sorted(page_ids.begin(), page_ids.end()));
        // Each page is older than the ones already gathered, so it goes in front to keep the whole
        // list ascending.
        ids.insert(ids.begin(), page_ids.begin(), page_ids.end());
        page = messages("bruno", group, "?limit=7&before=" + page.front().at("id").get<std::string>());
    }
    EXPECT_EQ(ids.size(), 3u * kPerSender);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    // `is_sorted` lets equal neighbours pass; the set is what shows that no id came twice.
    EXPECT_EQ(std::set<long long>(ids.begin(), ids.end()).size(), ids.size());
    // Getting 45 back also means the cap on a page must be at least that large.
    EXPECT_EQ(messages("bruno", group, "?limit=100000").size(), 3u * kPerSender)
        << "a page larger than allowed is cut, not refused";
    EXPECT_EQ(service_->call("bruno", "GET", "/api/korvel/channels/" + group + "/messages?before=abc").status,
              400);
    // A limit that is not a number is refused by both listings alike.
    EXPECT_EQ(service_->call("bruno", "GET", "/api/korvel/channels/" + group + "/messages?limit=7abc").status,
              400);
    EXPECT_EQ(service_->call("bruno", "GET", "/api/korvel/messages/search?q=bruno&limit=-1").status, 400);
}

TEST_F(ConversationsTest, OneReactionPerPersonSameEmojiRemovesAnotherReplaces) {
    const auto atendimento = service_->conversation("bruno", "atendimento");
    const auto id = send("bruno", atendimento, {{"text", "Fila zerada!"}});
    const auto target = "/api/korvel/messages/" + id + "/reactions";
    // Reads the message back through the listing. A message without the field counts as having no
    // reactions, and so does one not found, so the message must still be among the newest five.
    auto reactions_of = [&] {
        for (const auto& message : messages("bruno", atendimento, "?limit=5"))
            if (message.at("id") == id) return message.value("reactions", json::array());
        return json::array();
    };
    service_->ok("juliana", "POST", target, {{"emoji", "🎉"}});
    service_->ok("camila", "POST", target, {{"emoji", "🎉"}});
    // Compared as a whole, so the order of emoji and of people inside each counts too. Both picked
    // 🎉, hence one entry with two ids.
    EXPECT_EQ(
        reactions_of(),
        json::array({{{"emoji", "🎉"}, {"userIds", {service_->id("juliana"), service_->id("camila")}}}}));
    // Juliana's second emoji moves her: 🎉 keeps Camila alone and 👍 gains Juliana, rather than her
    // appearing under both.
    service_->ok("juliana", "POST", target, {{"emoji", "👍"}});
    EXPECT_EQ(reactions_of(), json::array({{{"emoji", "🎉"}, {"userIds", {service_->id("camila")}}},
                                           {{"emoji", "👍"}, {"userIds", {service_->id("juliana")}}}}));
    // Each now repeats the emoji they hold, which takes it back. An emoji left with nobody must
    // disappear instead of staying with an empty list.
    service_->ok("juliana", "POST", target, {{"emoji", "👍"}});
    service_->ok("camila", "POST", target, {{"emoji", "🎉"}});
    EXPECT_EQ(reactions_of(), json::array());
}

// Juliana may write in this conversation, so her refusals come from not being the author and not
// from lacking access.
TEST_F(ConversationsTest, OnlyTheAuthorEditsOrDeletesAndDeletedMessagesLeaveTheList) {
    const auto atendimento = service_->conversation("bruno", "atendimento");
    const auto id = send("bruno", atendimento, {{"text", "Versão 1"}});
    const auto reply = service_->ok("juliana", "POST", "/api/korvel/channels/" + atendimento + "/messages",
                                    {{"text", "Resposta"}, {"replyToId", id}});
    EXPECT_EQ(reply.at("replyToId"), id);
    EXPECT_EQ(service_->call("juliana", "POST", "/api/korvel/messages/" + id, {{"text", "meu agora"}}).status,
              403);
    EXPECT_EQ(service_->call("juliana", "POST", "/api/korvel/messages/" + id + "/delete").status, 403);
    service_->ok("bruno", "POST", "/api/korvel/messages/" + id, {{"text", "Versão 2"}});
    auto listed = messages("bruno", atendimento, "?limit=5");
    // The iterator points into `listed`, so the page has to be kept in a variable. The fatal check
    // after it prevents dereferencing the end.
    auto found = std::find_if(listed.begin(), listed.end(), [&](const json& m) { return m.at("id") == id; });
    ASSERT_NE(found, listed.end());
    EXPECT_EQ(found->at("text"), "Versão 2");
    EXPECT_TRUE(found->at("edited").get<bool>());
    // Juliana's reply raises the count on the original message, and Bruno's edit does not reset
    // it.
    EXPECT_EQ(found->at("replyCount"), 1);

    service_->ok("bruno", "POST", "/api/korvel/messages/" + id + "/delete");
    EXPECT_FALSE(lists_id(messages("bruno", atendimento, "?limit=50"), id));
    // After deletion even the author is refused, with 403, so an edit cannot bring the message
    // back.
    EXPECT_EQ(service_->call("bruno", "POST", "/api/korvel/messages/" + id, {{"text", "volta"}}).status, 403);
    // Text made of spaces alone counts as empty.
    EXPECT_EQ(
        service_
            ->call("bruno", "POST", "/api/korvel/channels/" + atendimento + "/messages", {{"text", "   "}})
            .status,
        400);
}

// The stored text mixes accents and capitals. Queries cover a plain spelling, the exact one, a
// lower-case one without accent and the beginning of a word: "Reun" has to find "Reunião".
TEST_F(ConversationsTest, SearchIgnoresAccentsAndCase) {
    const auto geral = service_->conversation("bruno", "geral");
    const auto id = send("bruno", geral, {{"text", "Reunião sobre a AÇÃO de formatura"}});
    for (const std::string query : {"acao", "AÇÃO", "reuniao", "Reun"}) {
        const auto hits =
            service_->ok("juliana", "GET", "/api/korvel/messages/search?q=" + query + "&limit=30");
        const auto hit =
            std::find_if(hits.begin(), hits.end(), [&](const json& h) { return h.at("messageId") == id; });
        ASSERT_NE(hit, hits.end()) << query;
        // The palette dates each hit by the message's own time.
        EXPECT_EQ(hit->at("ts"), messages("juliana", geral, "?limit=1").at(0).at("ts")) << query;
    }
    // Decodes to an opening quote with no closing one, then the word OR and a star. Were this
    // handed on as search syntax it could be a syntax error; it must give an ordinary list.
    const auto hits = service_->ok("juliana", "GET", "/api/korvel/messages/search?q=%22acao%20OR%20*");
    EXPECT_TRUE(hits.is_array()) << "query syntax typed by a person is taken as words";
    // A single letter is too short to search for and yields an empty list rather than an error,
    // although "a" does occur in the message above.
    EXPECT_EQ(service_->ok("juliana", "GET", "/api/korvel/messages/search?q=a"), json::array());
}

// Both search routes must refuse bytes that no stored text can contain with the same 400 and
// message, instead of failing further in.
TEST_F(ConversationsTest, AQueryNoTextHoldsIsTheCallersMistake) {
    for (const std::string path : {"/api/korvel/messages/search", "/api/korvel/search"}) {
        // In order: a zero byte inside text, zero bytes alone, 0xFF, which never occurs in UTF-8,
        // a two-byte lead followed by "(" instead of a continuation byte, and an encoded
        // surrogate, which UTF-8 forbids.
        for (const std::string query : {"ab%00cd", "%00%00", "ab%FFcd", "%C3%28ab", "%ED%A0%80ab"}) {
            const auto answer = service_->call("juliana", "GET", path + "?q=" + query);
            EXPECT_EQ(answer.status, 400) << path << "?q=" << query;
            EXPECT_EQ(answer.json().at("error"), "Texto de busca inválido.");
        }
        // Properly encoded "ação" must still pass, so the check cannot simply turn down non-ASCII
        // bytes.
        EXPECT_EQ(service_->call("juliana", "GET", path + "?q=a%C3%A7%C3%A3o").status, 200) << path;
    }
}

TEST_F(ConversationsTest, DraftsSavedAndForwardsArePerPerson) {
    const auto atendimento = service_->conversation("bruno", "atendimento");
    service_->ok("bruno", "POST", "/api/korvel/channels/" + atendimento + "/draft", {{"text", "rascunho"}});
    EXPECT_EQ(service_->ok("bruno", "GET", "/api/korvel/channels/" + atendimento + "/draft").at("text"),
              "rascunho");
    EXPECT_TRUE(service_->ok("juliana", "GET", "/api/korvel/channels/" + atendimento + "/draft").is_null());
    // Saving an empty draft clears it: the next read gives null, the same answer as for someone
    // who never had one.
    service_->ok("bruno", "POST", "/api/korvel/channels/" + atendimento + "/draft", {{"text", ""}});
    EXPECT_TRUE(service_->ok("bruno", "GET", "/api/korvel/channels/" + atendimento + "/draft").is_null());

    const auto id = send("juliana", atendimento, {{"text", "Guardar isto"}});
    service_->ok("bruno", "POST", "/api/korvel/messages/" + id + "/saved", {{"saved", true}});
    const auto saved = service_->ok("bruno", "GET", "/api/korvel/saved-messages");
    ASSERT_FALSE(saved.empty());
    // The new entry is expected first. It carries the conversation and author names, so a reader
    // needs no further lookup.
    EXPECT_EQ(saved[0].at("messageId"), id);
    EXPECT_EQ(saved[0].at("channelName"), "atendimento");
    EXPECT_EQ(saved[0].at("authorName"), "Juliana Souza");

    const auto notes =
        service_->ok("bruno", "POST", "/api/korvel/channels/dm", {{"userId", service_->id("bruno")}});
    // The request names just the source message; its text and its author's name are filled in by
    // the service. The copy is posted by Bruno, while `forwardedFrom` keeps Juliana.
    service_->ok("bruno", "POST", "/api/korvel/channels/" + notes.at("id").get<std::string>() + "/forward",
                 {{"sourceMessageId", id}});
    const auto forwarded = messages("bruno", notes.at("id"), "?limit=1");
    ASSERT_EQ(forwarded.size(), 1u);
    EXPECT_EQ(forwarded[0].at("text"), "Guardar isto");
    EXPECT_EQ(forwarded[0].at("forwardedFrom").at("name"), "Juliana Souza");
    // A message of a conversation the caller cannot read cannot be forwarded out of it.
    const auto secret = send("mariana", finance_, {{"text", "não sair daqui"}});
    EXPECT_EQ(
        service_
            ->call("bruno", "POST", "/api/korvel/channels/" + notes.at("id").get<std::string>() + "/forward",
                   {{"sourceMessageId", secret}})
            .status,
        403);
}

// Follows one public team from creation through joining, a private channel within it and deletion,
// then a private team. The steps build on each other and cannot be reordered.
TEST_F(ConversationsTest, TeamsHaveAnInitialChannelOwnersAndPrivacy) {
    const auto created = service_->ok("ricardo", "POST", "/api/korvel/teams",
                                      {{"name", "Estúdio"},
                                       {"glyph", "📷"},
                                       {"color", "#ff9f0a"},
                                       {"memberIds", {service_->id("camila")}},
                                       {"private", false}});
    const auto team = created.at("id").get<std::string>();
    const auto initial = created.at("channelId").get<std::string>();
    EXPECT_TRUE(lists_id(service_->ok("camila", "GET", "/api/korvel/channels"), initial));

    // Someone outside finds it, joins it, and is in its public channels.
    EXPECT_TRUE(lists_id(service_->ok("lucas", "GET", "/api/korvel/teams/discover"), team));
    EXPECT_EQ(service_->ok("lucas", "POST", "/api/korvel/teams/" + team + "/join").at("channelId"), initial);
    EXPECT_TRUE(lists_id(service_->ok("lucas", "GET", "/api/korvel/teams"), team));
    EXPECT_FALSE(lists_id(service_->ok("lucas", "GET", "/api/korvel/teams/discover"), team));

    // Camila, an ordinary member, may create a channel in the team. Lucas has joined that same
    // team, which makes him the right person to show that membership of the team does not open its
    // private channels.
    const auto hidden =
        service_
            ->ok("camila", "POST", "/api/korvel/teams/" + team + "/channels",
                 {{"name", "só nós"}, {"private", true}, {"memberIds", {service_->id("ricardo")}}})
            .at("id")
            .get<std::string>();
    // Lucas may belong to other teams, so those are passed over; in this one the hidden channel's
    // id must be absent.
    for (const auto& listed : service_->ok("lucas", "GET", "/api/korvel/teams")) {
        if (listed.at("id") != team) continue;
        EXPECT_FALSE(std::count(listed.at("channelIds").begin(), listed.at("channelIds").end(), hidden));
    }
    EXPECT_FALSE(lists_id(service_->ok("lucas", "GET", "/api/korvel/channels"), hidden));
    EXPECT_EQ(service_->call("lucas", "GET", "/api/korvel/channels/" + hidden + "/messages").status, 403);

    // Creating channels is open to members, but changing or deleting the team is not, and Bruno,
    // who is outside, cannot create a channel either.
    EXPECT_EQ(service_
                  ->call("camila", "POST", "/api/korvel/teams/" + team,
                         {{"name", "Outro"}, {"description", ""}, {"color", "#000000"}, {"glyph", "O"}})
                  .status,
              403);
    EXPECT_EQ(
        service_->call("bruno", "POST", "/api/korvel/teams/" + team + "/channels", {{"name", "x"}}).status,
        403);
    EXPECT_EQ(service_->call("camila", "POST", "/api/korvel/teams/" + team + "/delete").status, 403);
    service_->ok("ricardo", "POST", "/api/korvel/teams/" + team,
                 {{"name", "Estúdio 2"}, {"description", ""}, {"color", "#000000"}, {"glyph", "E"}});
    service_->ok("ricardo", "POST", "/api/korvel/teams/" + team + "/delete");
    // Deleting the team takes its channels along: they leave the listing, and their messages are
    // refused to former members.
    EXPECT_FALSE(lists_id(service_->ok("camila", "GET", "/api/korvel/channels"), initial));
    EXPECT_EQ(service_->call("camila", "GET", "/api/korvel/channels/" + initial + "/messages").status, 403);

    const auto secret =
        service_
            ->ok("ricardo", "POST", "/api/korvel/teams",
                 {{"name", "Diretoria"}, {"glyph", "D"}, {"color", "#000000"}, {"private", true}})
            .at("id")
            .get<std::string>();
    // A private team is neither offered nor joinable by someone who happens to know its id.
    EXPECT_FALSE(lists_id(service_->ok("lucas", "GET", "/api/korvel/teams/discover"), secret));
    EXPECT_EQ(service_->call("lucas", "POST", "/api/korvel/teams/" + secret + "/join").status, 403);
}

// Camila is removed from a channel and later from the team, whereas Lucas leaves by himself. The
// difference decides who gets back into the first channel on joining again.
TEST_F(ConversationsTest, TeamMembersLeaveOrAreTakenOutAndAChannelTheyLeftStaysLeft) {
    const auto created = service_->ok("ricardo", "POST", "/api/korvel/teams",
                                      {{"name", "Formaturas"},
                                       {"memberIds", {service_->id("camila"), service_->id("lucas")}},
                                       {"private", false}});
    const auto team = created.at("id").get<std::string>();
    const auto initial = created.at("channelId").get<std::string>();
    const auto base = "/api/korvel/teams/" + team;

    // Taken out of a public channel, joining the team again does not bring the person back into it.
    service_->ok("ricardo", "POST",
                 "/api/korvel/channels/" + initial + "/members/" + service_->id("camila") + "/remove");
    // Camila is still in the team at this point, so joining must be accepted without changing
    // anything.
    service_->ok("camila", "POST", base + "/join");
    EXPECT_FALSE(lists_id(service_->ok("camila", "GET", "/api/korvel/channels"), initial));
    EXPECT_TRUE(lists_id(service_->ok("camila", "GET", "/api/korvel/teams"), team));

    // Runs while Lucas and Camila are still members, as the expected codes depend on it. Lack of
    // rights gives 403; a request the owner cannot make about himself, or an id that is not a
    // number, gives 400.
    const std::vector<std::tuple<std::string, std::string, int>> refused = {
        {"lucas", base + "/members/" + service_->id("camila") + "/remove", 403},  // not the owner
        {"bruno", base + "/leave", 403},                                          // not a member
        {"ricardo", base + "/leave", 400},                                        // the owner deletes instead
        {"ricardo", base + "/members/" + service_->id("ricardo") + "/remove",
         400},  // the same, by the other way
        {"ricardo", base + "/members/abc/remove", 400},
    };
    for (const auto& [person, path, status] : refused)
        EXPECT_EQ(service_->call(person, "POST", path).status, status) << person << " " << path;

    service_->ok("lucas", "POST", base + "/leave");
    service_->ok("ricardo", "POST", base + "/members/" + service_->id("camila") + "/remove");
    // Leaving the team and being taken out of it must end alike: no team, no channel in the
    // listing, and no reading by direct address.
    for (const auto* person : {"lucas", "camila"}) {
        EXPECT_FALSE(lists_id(service_->ok(person, "GET", "/api/korvel/teams"), team)) << person;
        EXPECT_FALSE(lists_id(service_->ok(person, "GET", "/api/korvel/channels"), initial)) << person;
        EXPECT_EQ(service_->call(person, "GET", "/api/korvel/channels/" + initial + "/messages").status, 403);
    }
    // A public team stays open to those who left it.
    EXPECT_EQ(service_->ok("lucas", "POST", base + "/join").at("channelId"), initial);
    EXPECT_TRUE(lists_id(service_->ok("lucas", "GET", "/api/korvel/channels"), initial));
}

// Leaving and being removed use the same route, and the service has to remember which it was: the
// one who left may return alone, the one removed needs to be added back.
TEST_F(ConversationsTest, APublicChannelLeftIsFoundAndJoinedAgainButNotOneTakenOutOf) {
    const auto team =
        service_
            ->ok("ricardo", "POST", "/api/korvel/teams",
                 {{"name", "Cerimonial"},
                  {"memberIds", {service_->id("camila"), service_->id("lucas"), service_->id("juliana")}},
                  {"private", false}})
            .at("id")
            .get<std::string>();
    const auto base = "/api/korvel/teams/" + team;
    const auto discover = base + "/channels/discover";
    // Creates a channel as Ricardo, the team's owner, which makes him the one entitled to remove
    // others from it.
    auto channel = [&](const json& body) {
        return service_->ok("ricardo", "POST", base + "/channels", body).at("id").get<std::string>();
    };
    const auto scripts = channel({{"name", "roteiros"}, {"topic", "Falas da colação"}});
    const auto backstage =
        channel({{"name", "bastidores"}, {"private", true}, {"memberIds", {service_->id("camila")}}});
    auto join = [](const std::string& id) { return "/api/korvel/channels/" + id + "/join"; };
    // Called with the person's own id this is leaving; with another's id it is taking them out.
    auto leave = [](const std::string& id, const std::string& person_id) {
        return "/api/korvel/channels/" + id + "/members/" + person_id + "/remove";
    };

    // Nothing to join while in every public channel; a private one is never offered.
    EXPECT_EQ(service_->ok("lucas", "GET", discover), json::array());
    service_->ok("lucas", "POST", leave(scripts, service_->id("lucas")));
    const auto offered = service_->ok("lucas", "GET", discover);
    // Lucas lacks two channels now, but "bastidores" is private and must not be offered. The count
    // of 3 is the team's four people, who were put in the public channel when it was made, less
    // Lucas.
    ASSERT_EQ(offered.size(), 1u) << offered;
    EXPECT_EQ(offered[0].at("id"), scripts);
    EXPECT_EQ(offered[0].at("name"), "roteiros");
    EXPECT_EQ(offered[0].at("topic"), "Falas da colação");
    EXPECT_EQ(offered[0].at("memberCount"), 3);

    const auto group = service_
                           ->ok("ricardo", "POST", "/api/korvel/channels/group",
                                {{"name", "Só convidados"}, {"memberIds", {service_->id("camila")}}})
                           .at("id")
                           .get<std::string>();
    // Expected refusals while Lucas is out of "roteiros". They separate not signed in (401), not
    // entitled (403), well-formed id that matches nothing (404) and malformed id (400).
    const std::vector<std::tuple<std::string, std::string, std::string, int>> refused = {
        {"", "GET", discover, 401},
        {"", "POST", join(scripts), 401},
        {"bruno", "GET", discover, 403},        // not in the team
        {"bruno", "POST", join(scripts), 403},  // the same
        {"lucas", "POST", join(backstage), 403},
        {"lucas", "POST", join(group), 403},  // a group is joined by being added
        {"lucas", "POST", join(finance_), 403},
        {"lucas", "GET", "/api/korvel/teams/999999/channels/discover", 404},
        {"lucas", "POST", join("999999"), 404},
        {"lucas", "POST", join("abc"), 400},
    };
    for (const auto& [person, method, path, status] : refused) {
        const auto answer = service_->call(person, method, path);
        EXPECT_EQ(answer.status, status) << person << " " << method << " " << path;
        EXPECT_FALSE(answer.json().at("error").get<std::string>().empty()) << path;
    }
    EXPECT_FALSE(lists_id(service_->ok("lucas", "GET", "/api/korvel/channels"), backstage));

    EXPECT_EQ(service_->ok("lucas", "POST", join(scripts)).at("id"), scripts);
    EXPECT_EQ(service_->ok("lucas", "POST", join(scripts)).at("id"), scripts);  // once in, nothing changes
    EXPECT_TRUE(lists_id(service_->ok("lucas", "GET", "/api/korvel/channels"), scripts));
    EXPECT_EQ(service_->ok("lucas", "GET", discover), json::array());
    // Shows that joining again gives back the right to write, not just a place in the listing.
    send("lucas", scripts, {{"text", "Voltei"}});

    // Taken out by whoever manages the channel: not offered, not joined, not even by joining the team again.
    service_->ok("ricardo", "POST", leave(scripts, service_->id("juliana")));
    EXPECT_EQ(service_->ok("juliana", "GET", discover), json::array());
    EXPECT_EQ(service_->call("juliana", "POST", join(scripts)).status, 403);
    // Leaving and rejoining the team must not wipe out the earlier removal from the channel.
    service_->ok("juliana", "POST", base + "/leave");
    service_->ok("juliana", "POST", base + "/join");
    EXPECT_FALSE(lists_id(service_->ok("juliana", "GET", "/api/korvel/channels"), scripts));
    // Added back, she is an ordinary member again: free to leave and come back.
    service_->ok("ricardo", "POST", "/api/korvel/channels/" + scripts + "/members",
                 {{"memberIds", {service_->id("juliana")}}});
    // This time she removes herself, so the join that follows has to work; her being added back
    // cleared the earlier bar.
    service_->ok("juliana", "POST", leave(scripts, service_->id("juliana")));
    service_->ok("juliana", "POST", join(scripts));
    EXPECT_TRUE(lists_id(service_->ok("juliana", "GET", "/api/korvel/channels"), scripts));
}

// In a group, bringing people in is open to its members while taking others out is not, and anyone
// may take themselves out.
TEST_F(ConversationsTest, AnyoneInAGroupSeesItsPeopleAndAddsMoreAndWhoLeavesIsOut) {
    const auto group = service_
                           ->ok("bruno", "POST", "/api/korvel/channels/group",
                                {{"name", "Convites"}, {"memberIds", {service_->id("juliana")}}})
                           .at("id")
                           .get<std::string>();
    const auto path = "/api/korvel/channels/" + group;
    // One body serves three callers: Helena from outside, Juliana as a member, and Lucas once he
    // has left.
    const json lucas_in = {{"memberIds", {service_->id("lucas")}}};
    EXPECT_EQ(service_->call("helena", "POST", path + "/members", lucas_in).status, 403);
    EXPECT_EQ(service_->call("helena", "GET", path + "/members").status, 403);

    // Juliana did not create the group, and still brings Lucas in.
    service_->ok("juliana", "POST", path + "/members", lucas_in);
    EXPECT_TRUE(lists_id(service_->ok("lucas", "GET", "/api/korvel/channels"), group));
    // A set, because the order of the members is not part of what is checked.
    std::set<std::string> names;
    for (const auto& member : service_->ok("lucas", "GET", path + "/members"))
        names.insert(member.at("name").get<std::string>());
    EXPECT_EQ(names, (std::set<std::string>{"Bruno Costa", "Juliana Souza", "Lucas Oliveira"}));
    EXPECT_EQ(channel_of("bruno", group).at("memberIds").size(), 3u);
    // Only whoever manages it takes others out.
    EXPECT_EQ(
        service_->call("juliana", "POST", path + "/members/" + service_->id("lucas") + "/remove").status,
        403);

    service_->ok("lucas", "POST", path + "/members/" + service_->id("lucas") + "/remove");
    EXPECT_FALSE(lists_id(service_->ok("lucas", "GET", "/api/korvel/channels"), group));
    EXPECT_EQ(service_->call("lucas", "GET", path + "/messages").status, 403);
    // Lucas tries to add himself back. Having left, he is an outsider like Helena and gets the
    // same 403.
    EXPECT_EQ(service_->call("lucas", "POST", path + "/members", lucas_in).status, 403);
    // Three people less Lucas, as seen from Bruno's listing.
    EXPECT_EQ(channel_of("bruno", group).at("memberIds").size(), 2u);
}

TEST_F(ConversationsTest, LeavingAndDeletingAChannel) {
    const auto group =
        service_
            ->ok("bruno", "POST", "/api/korvel/channels/group",
                 {{"name", "Saída"}, {"memberIds", {service_->id("juliana"), service_->id("camila")}}})
            .at("id")
            .get<std::string>();
    service_->ok("juliana", "POST",
                 "/api/korvel/channels/" + group + "/members/" + service_->id("juliana") + "/remove");
    EXPECT_FALSE(lists_id(service_->ok("juliana", "GET", "/api/korvel/channels"), group));
    EXPECT_EQ(service_->call("juliana", "GET", "/api/korvel/channels/" + group + "/messages").status, 403);
    const auto members = service_->ok("bruno", "GET", "/api/korvel/channels/" + group + "/members");
    EXPECT_EQ(members.size(), 2u);
    // The list may start with either remaining person, so the expected role is derived from whose
    // entry comes first: "owner" for Bruno, "member" for Camila.
    EXPECT_EQ(members[0].at("role"), members[0].at("id") == service_->id("bruno") ? "owner" : "member");

    // Camila is still a member here, so the refusal shows that membership is not enough to delete;
    // once Bruno does it, the group is gone from her listing as well.
    EXPECT_EQ(service_->call("camila", "POST", "/api/korvel/channels/" + group + "/delete").status, 403);
    service_->ok("bruno", "POST", "/api/korvel/channels/" + group + "/delete");
    EXPECT_FALSE(lists_id(service_->ok("camila", "GET", "/api/korvel/channels"), group));
}

}  // namespace
}  // namespace korvel::testing
