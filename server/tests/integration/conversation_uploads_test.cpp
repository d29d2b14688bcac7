/*
 * Follows files from a signed address through the upload to an attachment in a message, and
 * messages that are written now but sent later. Signing answers a key and an address: the bytes go
 * to the address without a session, and the key then turns them into an attachment. The fixture's
 * tests share one service with small limits, so what one test uploads or sends is still there for
 * the next. The quota and scheduling tests start their own, because they need other settings or
 * restarts.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/demo_service.h"
#include "support/eventually.h"
#include "support/raw_connection.h"

namespace korvel::testing {
namespace {

using nlohmann::json;

// Given to the shared service at start and compared with the maxBytes it reports, so both sides of
// the size checks move together if this changes.
constexpr std::size_t kLimit = 4096;

// The path of an address this service handed out.
std::string path_of(const DemoService& service, const std::string& url) {
    // An address on another host would be reported here. Callers need the path alone because
    // http_request takes the host and the path separately.
    EXPECT_TRUE(url.starts_with(service.base_url())) << url;
    return url.substr(service.base_url().size());
}

// The two halves of a signed upload: the path is where the bytes are put, and the key is what a
// message names afterwards.
struct Signed {
    std::string key;
    std::string upload_path;
};

// The size and type given here are what the upload is held to later. Since it expects maxBytes to
// equal kLimit, it fits only a service started with that limit; the quota test signs by hand for
// this reason.
Signed sign(DemoService& service, const std::string& person, const std::string& conversation,
            std::size_t size, const std::string& type = "text/plain") {
    const auto answer =
        service.ok(person, "POST", "/api/korvel/channels/" + conversation + "/attachments/sign",
                   {{"filename", "notas.txt"}, {"contentType", type}, {"size", size}});
    EXPECT_EQ(answer.at("maxBytes"), kLimit);
    return {answer.at("key"), path_of(service, answer.at("uploadUrl"))};
}

// Sends no session on purpose: the signed path is the only proof of the right to upload. The type
// must match the signed one, or the answer is 400.
HttpResult put(DemoService& service, const std::string& path, const std::string& bytes,
               const std::string& type = "text/plain") {
    return http_request(service.base_url(), "PUT", path, bytes, {{"Content-Type", type}});
}

class ConversationUploadsTest : public ::testing::Test {
  protected:
    // Runs once for all tests of the fixture. With an upload-ttl of 2 an address lives only about
    // two seconds, which keeps the expiry test short but means that the other tests have to put
    // their bytes soon after signing.
    static void SetUpTestSuite() {
        service_ = std::make_unique<DemoService>(
            std::vector<std::string>{"--max-attachment-bytes", std::to_string(kLimit), "--upload-ttl", "2"});
        atendimento_ = service_->conversation("bruno", "atendimento");
    }
    // Ends the service when the suite is done rather than leaving it to the destruction of static
    // objects at exit.
    static void TearDownTestSuite() { service_.reset(); }

    static inline std::unique_ptr<DemoService> service_;
    static inline std::string atendimento_;
};

TEST_F(ConversationUploadsTest, AnUploadAddressTakesOneFileOnceAndItsKeyMakesOneAttachment) {
    const std::string bytes = "0123456789abcdefghij";
    const auto upload = sign(*service_, "bruno", atendimento_, bytes.size());
    EXPECT_EQ(put(*service_, upload.upload_path, bytes, "application/pdf").status, 400)
        << "bound to its type";
    // Works although the same address has just refused another type, so a refused upload does not
    // use the address up.
    EXPECT_EQ(put(*service_, upload.upload_path, bytes).status, 200);
    EXPECT_EQ(put(*service_, upload.upload_path, "again").status, 403) << "single use";

    // Only the uploader may use the key, once, in the conversation it was signed for.
    const json descriptor = {
        {"key", upload.key}, {"name", "notas.txt"}, {"contentType", "text/plain"}, {"size", 20}};
    const auto geral = service_->conversation("juliana", "geral");
    // Juliana can see this conversation, as her search further down shows, so it is the key that
    // is refused and not her. Neither of these two refusals may spend it, because Bruno's own
    // message still has to succeed.
    EXPECT_EQ(service_
                  ->call("juliana", "POST", "/api/korvel/channels/" + atendimento_ + "/messages",
                         {{"text", ""}, {"attachments", {descriptor}}})
                  .status,
              400);
    EXPECT_EQ(service_
                  ->call("bruno", "POST", "/api/korvel/channels/" + geral + "/messages",
                         {{"text", ""}, {"attachments", {descriptor}}})
                  .status,
              400);
    const auto message = service_->ok("bruno", "POST", "/api/korvel/channels/" + atendimento_ + "/messages",
                                      {{"text", ""}, {"attachments", {descriptor}}});
    // ASSERT, because the next line indexes the list and must not run on an empty one.
    ASSERT_EQ(message.at("attachments").size(), 1u);
    const auto attachment = message.at("attachments")[0];
    EXPECT_EQ(attachment.at("name"), "notas.txt");
    EXPECT_EQ(attachment.at("ext"), "txt");
    EXPECT_EQ(attachment.at("kind"), "file");
    EXPECT_EQ(attachment.at("size"), "20 B");
    EXPECT_EQ(service_
                  ->call("bruno", "POST", "/api/korvel/channels/" + atendimento_ + "/messages",
                         {{"text", "de novo"}, {"attachments", {descriptor}}})
                  .status,
              400)
        << "a key is used once";

    // The download address needs no session, keeps the type, names the file and serves ranges.
    const auto download =
        http_request(service_->base_url(), "GET", path_of(*service_, attachment.at("downloadUrl")), {},
                     {{"Range", "bytes=10-14"}});
    EXPECT_EQ(download.status, 206);
    EXPECT_EQ(download.body, "abcde");
    EXPECT_EQ(download.header("content-type"), "text/plain");
    EXPECT_NE(download.header("content-disposition").find("attachment; filename=\"notas.txt\""),
              std::string::npos);
    // An address of the same form that was never handed out is simply not found.
    EXPECT_EQ(
        http_request(service_->base_url(), "GET", "/api/korvel/attachments/" + std::string(64, 'a')).status,
        404);

    const auto files = service_->ok("juliana", "GET", "/api/korvel/files");
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(files[0].at("name"), "notas.txt");
    EXPECT_EQ(files[0].at("channelId"), atendimento_);
    // Capitals find the lower-case name. The count of one holds only while no other test on this
    // shared service attaches a file with the same word in its name.
    const auto found = service_->ok("juliana", "GET", "/api/korvel/search?q=NOTAS");
    EXPECT_EQ(found.at("files").size(), 1u);
    // The same word finds Mariana no file, so search results depend on who is asking.
    EXPECT_TRUE(service_->ok("mariana", "GET", "/api/korvel/search?q=notas").at("files").empty());
}

TEST_F(ConversationUploadsTest, TooLargeExpiredOrForeignUploadsAreRefused) {
    // Larger than the limit: no address, only the limit, so the client can say why.
    const auto refused =
        service_->ok("bruno", "POST", "/api/korvel/channels/" + atendimento_ + "/attachments/sign",
                     {{"filename", "grande.bin"}, {"size", kLimit + 1}});
    EXPECT_FALSE(refused.contains("uploadUrl"));
    // A signed upload is held to the size it declared, however much the limit would allow.
    const auto understated = sign(*service_, "bruno", atendimento_, 10);
    // Ten bytes were declared. Both 4097 and 11 are too many, although 11 is far below the limit
    // of 4096, and after two refusals the address still takes exactly 10.
    EXPECT_EQ(put(*service_, understated.upload_path, std::string(kLimit + 1, 'x')).status, 413);
    EXPECT_EQ(put(*service_, understated.upload_path, std::string(11, 'x')).status, 413);
    EXPECT_EQ(put(*service_, understated.upload_path, std::string(10, 'x')).status, 200);

    const auto finance = service_->conversation("mariana", "financeiro");
    // The size is well within the limit, so the 403 is about the conversation, in which Bruno may
    // not post.
    EXPECT_EQ(service_
                  ->call("bruno", "POST", "/api/korvel/channels/" + finance + "/attachments/sign",
                         {{"filename", "x"}, {"size", 1}})
                  .status,
              403);
    EXPECT_EQ(put(*service_, "/api/korvel/uploads/" + std::string(64, '0'), "x").status, 403);

    // The three bytes sent later match the declared size and type, so only the passing of time can
    // explain the refusal. The pause of 2.5 seconds is just longer than the address lives.
    const auto late = sign(*service_, "bruno", atendimento_, 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_EQ(put(*service_, late.upload_path, "abc").status, 403);
}

TEST_F(ConversationUploadsTest, UploadsWithoutTheRightAreAnsweredBeforeTheirBodyIsRead) {
    // Each announces a large body and sends none of it: the answer must come from the head alone, so a
    // caller without a session or a live address costs the service no spooled file.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"PUT /api/korvel/uploads/" + std::string(64, '0'), "HTTP/1.1 403"},
        {"POST /api/membership/auth/upload-avatar", "HTTP/1.1 401"},
        {"POST /api/korvel/channels/" + atendimento_ + "/messages", "HTTP/1.1 401"},
    };
    for (const auto& [request_line, status] : cases) {
        RawConnection raw(service_->base_url());
        // With Expect: 100-continue a client waits for leave to send its body. A service that
        // wanted the body would answer 100 first, and the check on the first line would fail.
        raw.send(request_line +
                 " HTTP/1.1\r\nHost: x\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                 "20000000\r\nExpect: 100-continue\r\n\r\n");
        const auto answer = raw.read();
        EXPECT_TRUE(answer.starts_with(status)) << request_line << "\n" << answer;
        // The announced body was never read, so the connection cannot be used again: bytes sent
        // later could be taken for the body or for a new request.
        EXPECT_TRUE(raw.closed()) << request_line;
    }
}

TEST_F(ConversationUploadsTest, APictureKeepsItsSizeAndOpensInPlace) {
    // A 3×2 PNG: signature, then the IHDR chunk the size is read from.
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x03\0\0\0\x02\x08\x02\0\0\0", 29);
    const auto upload = sign(*service_, "bruno", atendimento_, png.size(), "image/png");
    ASSERT_EQ(put(*service_, upload.upload_path, png, "image/png").status, 200);
    // The descriptor gives only a key and a name, so the kind, width and height must come from the
    // upload itself. The outer braces make the list of attachments and the next pair the one
    // object in it.
    const auto message =
        service_->ok("bruno", "POST", "/api/korvel/channels/" + atendimento_ + "/messages",
                     {{"text", "foto"}, {"attachments", {{{"key", upload.key}, {"name", "foto.png"}}}}});
    const auto attachment = message.at("attachments")[0];
    EXPECT_EQ(attachment.at("kind"), "image");
    EXPECT_EQ(attachment.at("width"), 3);
    EXPECT_EQ(attachment.at("height"), 2);
    const auto shown = http_request(service_->base_url(), "GET", path_of(*service_, attachment.at("url")));
    EXPECT_EQ(shown.status, 200);
    EXPECT_EQ(shown.body, png);
    // A picture is shown in the page, unlike the text file of the first test, which is sent as an
    // attachment to be saved.
    EXPECT_TRUE(shown.header("content-disposition").starts_with("inline"));
}

TEST_F(ConversationUploadsTest, DirectionControlsInAFileNameAreDropped) {
    // U+202E would show "fatura<RLO>fdp.exe" as "faturaexe.pdf"; isolates and marks reorder text as well.
    for (const auto& [sent, kept] : std::vector<std::pair<std::string, std::string>>{
             {"fatura\u202Efdp.exe", "faturafdp.exe"},
             {"\u2067nota\u2069.txt\u200F", "nota.txt"},
             {"\u202E", "arquivo"},
             {"relat\u00F3rio \u0645.pdf", "relat\u00F3rio \u0645.pdf"}}) {
        const auto answer =
            service_->ok("bruno", "POST", "/api/korvel/channels/" + atendimento_ + "/attachments/sign",
                         {{"filename", sent}, {"contentType", "text/plain"}, {"size", 1}});
        ASSERT_EQ(put(*service_, path_of(*service_, answer.at("uploadUrl")), "x").status, 200);
        // The name is sent again with the message, so it has to be cleaned here as well and not
        // just when signing.
        const auto message =
            service_->ok("bruno", "POST", "/api/korvel/channels/" + atendimento_ + "/messages",
                         {{"text", ""}, {"attachments", {{{"key", answer.at("key")}, {"name", sent}}}}});
        EXPECT_EQ(message.at("attachments")[0].at("name"), kept) << sent;
    }
}

TEST(UploadQuota, APersonsFilesAndOpenUploadsStayWithinTheirQuota) {
    // A quota of 100 bytes against files of 60: one fits, and two would make 120.
    DemoService service({"--max-stored-bytes-per-person", "100"});
    const auto room = service.conversation("bruno", "atendimento");
    const auto sign_path = "/api/korvel/channels/" + room + "/attachments/sign";
    const json sixty = {{"filename", "a.txt"}, {"contentType", "text/plain"}, {"size", 60}};
    const auto first = service.ok("bruno", "POST", sign_path, sixty);
    // An open upload holds its room: a second one of 60 does not fit beside it.
    const auto over = service.call("bruno", "POST", sign_path, sixty);
    EXPECT_EQ(over.status, 413);
    EXPECT_NE(over.json().at("error").get<std::string>().find("limite de armazenamento"), std::string::npos);
    // The same request in the same conversation passes for Juliana, so the room is counted by
    // person and not by conversation.
    EXPECT_EQ(service.call("juliana", "POST", sign_path, sixty).status, 200) << "each person has their own";

    ASSERT_EQ(put(service, path_of(service, first.at("uploadUrl")), std::string(60, 'a')).status, 200);
    const auto message = service.ok("bruno", "POST", "/api/korvel/channels/" + room + "/messages",
                                    {{"text", ""}, {"attachments", {{{"key", first.at("key")}}}}});
    // The upload is finished and its address spent, but its 60 bytes now count as a stored file,
    // so the sum is still 120.
    EXPECT_EQ(service.call("bruno", "POST", sign_path, sixty).status, 413) << "the sent file counts";
    // Deleting the message gives its room back.
    service.ok("bruno", "POST", "/api/korvel/messages/" + message.at("id").get<std::string>() + "/delete");
    // With the message gone Bruno is back at 0, and 60 fits again.
    EXPECT_EQ(service.call("bruno", "POST", sign_path, sixty).status, 200);
}

TEST(ScheduledMessages, GoOutOnceAtTheirTimeAlsoAcrossARestart) {
    DemoService service;
    const auto geral = service.conversation("bruno", "geral");
    // Times are in milliseconds since the epoch. A second and a half ahead leaves time to make the
    // calls below and restart, so the message is normally still waiting when the service stops.
    const auto due = service.ok("bruno", "POST", "/api/korvel/scheduled-messages",
                                {{"channelId", geral},
                                 {"text", "lembrete agendado"},
                                 {"scheduledAt", std::chrono::duration_cast<std::chrono::milliseconds>(
                                                     std::chrono::system_clock::now().time_since_epoch())
                                                         .count() +
                                                     1500}});
    // A time of 1 lies far in the past, so this message may go out at any moment from now on.
    const auto cancelled = service.ok("bruno", "POST", "/api/korvel/scheduled-messages",
                                      {{"channelId", geral}, {"text", "cancelado"}, {"scheduledAt", 1}});
    // Must be 403 whether or not the message has gone out already, because who is asking is
    // checked before its state.
    EXPECT_EQ(service
                  .call("juliana", "POST",
                        "/api/korvel/scheduled-messages/" + cancelled.at("id").get<std::string>() + "/cancel")
                  .status,
              403);
    // Due at once: it may already be gone.
    const auto cancel =
        service.call("bruno", "POST",
                     "/api/korvel/scheduled-messages/" + cancelled.at("id").get<std::string>() + "/cancel");
    // 200 if the cancellation came in time and 409 if the message had already been sent; which of
    // the two depends on timing, so both are right.
    EXPECT_TRUE(cancel.status == 200 || cancel.status == 409) << cancel.body;

    // Looks the message up by id on each call and answers an empty text if it is not listed, which
    // lets the wait below go on trying instead of failing.
    const auto status_of_due = [&] {
        for (const auto& entry : service.ok("bruno", "GET", "/api/korvel/scheduled-messages")) {
            if (entry.at("id") == due.at("id")) return entry.at("status").get<std::string>();
        }
        return std::string();
    };
    // The schedule has to come back from storage, since anything held only in memory is lost here.
    service.restart();
    EXPECT_TRUE(eventually([&] { return status_of_due() == "enviada"; }));
    // A copy sent again at start would be written right after it.
    service.restart();
    // The second restart happens after the message is known to be sent. The pause gives a wrongly
    // repeated copy the time to appear before the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    int copies = 0;
    // Read as Juliana, so what is counted is what another member of the conversation received. A
    // repeated send would make two copies, a lost one none.
    for (const auto& message :
         service.ok("juliana", "GET", "/api/korvel/channels/" + geral + "/messages?limit=200")) {
        if (message.at("text") == "lembrete agendado") {
            ++copies;
            EXPECT_EQ(message.at("authorId"), service.id("bruno"));
        }
    }
    EXPECT_EQ(copies, 1);
    for (const auto& entry : service.ok("bruno", "GET", "/api/korvel/scheduled-messages")) {
        if (entry.at("id") == due.at("id")) {
            // The state must have survived the second restart too, as it is what keeps the message
            // from being sent again.
            EXPECT_EQ(entry.at("status"), "enviada");
        }
        // Holds for both entries, the cancelled one included, since both were written for the same
        // conversation.
        EXPECT_EQ(entry.at("channelName"), "geral");
    }
}

}  // namespace
}  // namespace korvel::testing
