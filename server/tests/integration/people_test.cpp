// The people of the organisation, the user's own profile and picture, and the chosen presence, against the
// real service.
#include <gtest/gtest.h>
#include <sodium.h>

#include <array>

#include "support/demo_service.h"

namespace korvel::testing {
namespace {

using nlohmann::json;

// Returns a pointer to the first match inside the list, or null, so the list must stay alive and
// unchanged while the pointer is used. Entries without the key are passed over, where at() alone
// would throw.
const json* find_by(const json& list, const std::string& key, const json& value) {
    for (const auto& item : list) {
        if (item.contains(key) && item.at(key) == value) return &item;
    }
    return nullptr;
}

// The boundary here must match the one in the header that upload() sends. The part is declared as
// foto.png and image/png whatever the content, so a refusal can only come from looking at the
// bytes or the field name.
std::string multipart(const std::string& field, const std::string& content) {
    return "--b0undary\r\nContent-Disposition: form-data; name=\"" + field +
           "\"; filename=\"foto.png\"\r\nContent-Type: image/png\r\n\r\n" + content + "\r\n--b0undary--\r\n";
}

// Takes the finished body rather than the picture, so that a test can also send text that is not
// multipart under the same header.
HttpResult upload(const DemoService& service, const std::string& token, const std::string& body) {
    return http_request(
        service.url(), "POST", "/api/membership/auth/upload-avatar", body,
        {{"Content-Type", "multipart/form-data; boundary=b0undary"}, {"Authorization", "Bearer " + token}});
}

// Only the eight-byte PNG signature is real and the rest is filler, so the result is not a picture
// that can be drawn. A size below 8 would cut the signature itself.
std::string png_of_size(std::size_t size) {
    std::string bytes = "\x89PNG\r\n\x1a\n";
    bytes.resize(size, 'x');
    return bytes;
}

TEST(People, TheDirectoryTheChartAndACard) {
    DemoService service;
    const auto token = service.sign_in(kBruno);
    // The list is kept in a variable because the pointers returned by find_by point into it.
    const auto users = service.get("/api/korvel/users", token).json();
    ASSERT_TRUE(users.is_array());
    const auto* bot = find_by(users, "id", "u-bot");
    ASSERT_NE(bot, nullptr) << "the bot is listed for its name";
    EXPECT_FALSE(bot->at("name").get<std::string>().empty());
    const auto* bruno = find_by(users, "email", kBruno);
    ASSERT_NE(bruno, nullptr);
    EXPECT_EQ(bruno->at("presence"), "offline") << "no socket open: offline, whatever was chosen";
    EXPECT_EQ(bruno->at("department"), "Atendimento");
    EXPECT_FALSE(bruno->contains("permissions")) << "only the user's own record carries them";

    const auto card = service.get("/api/korvel/users/" + bruno->at("id").get<std::string>(), token).json();
    EXPECT_EQ(card.at("managerName"), "Ricardo Almeida");
    // Comparing whole vectors checks the order of the reports as well as their names.
    std::vector<std::string> reports;
    for (const auto& report : card.at("reports")) reports.push_back(report.at("name"));
    EXPECT_EQ(reports, (std::vector<std::string>{"Juliana Souza", "Lucas Oliveira"}));

    // An unused number, zero, a word and an unused outsider id all get the same empty 204, so a
    // card that does not exist is not treated as an error.
    for (const auto* unknown : {"999999", "0", "abc", "ext-999"}) {
        auto answer = service.get(std::string("/api/korvel/users/") + unknown, token);
        EXPECT_EQ(answer.status, 204) << unknown;
        EXPECT_TRUE(answer.body.empty());
    }

    const auto org = service.get("/api/korvel/org", token).json();
    ASSERT_EQ(org.size(), users.size() - 1) << "everyone but the bot";
    // Exactly one person may have a null managerId, so the chart has a single top. A record that
    // lacks the member altogether makes at() throw and fails the test.
    int roots = 0;
    for (const auto& node : org) {
        if (node.at("managerId").is_null()) ++roots;
        EXPECT_TRUE(node.contains("name") && node.contains("presence"));
    }
    EXPECT_EQ(roots, 1);
}

TEST(People, LookupFindsColleaguesAndOutsidersByExactAddress) {
    DemoService service;
    const auto token = service.sign_in(kBruno);
    // The query decodes to a leading space and capitals in the address; both must be ignored for
    // the colleague to be found.
    auto colleague =
        service.get("/api/korvel/users/lookup?email=%20Camila.Ferreira%40demo.korvel.test", token);
    ASSERT_EQ(colleague.status, 200);
    EXPECT_EQ(colleague.json().at("email"), "camila.ferreira@demo.korvel.test");
    // For colleagues the member is left out rather than set to false, so readers must test for its
    // presence.
    EXPECT_FALSE(colleague.json().contains("external"));

    auto outsider = service.get("/api/korvel/users/lookup?email=CONTATO%40graficaaurora.example", token);
    ASSERT_EQ(outsider.status, 200);
    EXPECT_EQ(outsider.json().at("external"), true);
    EXPECT_EQ(outsider.json().at("company"), "Gráfica Aurora");
    // The id from the lookup opens the outsider's card. The length check below allows for the four
    // characters of "ext-" and at least 32 more, which makes ids impractical to guess.
    const auto outsider_id = outsider.json().at("id").get<std::string>();
    EXPECT_EQ(service.get("/api/korvel/users/" + outsider_id, token).json().at("external"), true);
    // Outsiders cannot be listed by counting.
    EXPECT_GE(outsider_id.size(), 4u + 32u) << outsider_id;
    for (const auto* counted : {"ext-1", "ext-2", "ext-3"})
        EXPECT_EQ(service.get(std::string("/api/korvel/users/") + counted, token).status, 204) << counted;

    // A partial address, an empty one, no parameter at all and a broken percent escape each give
    // 204: the lookup never answers with near matches or an error for these.
    for (const auto* query : {"email=camila%40demo.korvel", "email=", "", "email=%zz"}) {
        EXPECT_EQ(service.get(std::string("/api/korvel/users/lookup?") + query, token).status, 204) << query;
    }
}

TEST(People, TheProfileEditorSavesNamesAndPhoneAndClearsAMissingPhone) {
    DemoService service;
    const auto token = service.sign_in(kBruno);
    // The password is confirmed with the same token that the saves below use, and the test stops
    // here if that fails.
    ASSERT_EQ(service.post("/api/membership/auth/confirm", {{"password", service.password()}}, token).status,
              200);
    // The spaces around the first name are trimmed before the full name is put together. The
    // initials are BC, so the final word, Lima, plays no part in them.
    auto saved = service.post(
        "/api/korvel/me", {{"firstName", " Bruno "}, {"lastName", "Costa Lima"}, {"phone", "(11) 4000-1234"}},
        token);
    ASSERT_EQ(saved.status, 200) << saved.body;
    EXPECT_EQ(saved.json().at("name"), "Bruno Costa Lima");
    EXPECT_EQ(saved.json().at("initials"), "BC");
    EXPECT_EQ(saved.json().at("phone"), "(11) 4000-1234");
    EXPECT_EQ(saved.json().at("email"), kBruno);

    // A save replaces the phone too: leaving it out removes the stored number instead of keeping
    // it. The second read shows that this was stored and not just left out of the answer.
    auto cleared = service.post("/api/korvel/me", {{"firstName", "Bruno"}, {"lastName", "Costa"}}, token);
    ASSERT_EQ(cleared.status, 200);
    EXPECT_FALSE(cleared.json().contains("phone"));
    EXPECT_FALSE(service.get("/api/korvel/me", token).json().contains("phone"));

    // Each body breaks one rule: a blank first name, no first name, a phone that is not a number,
    // and a name of 81 characters.
    const std::vector<json> refused = {
        {{"firstName", "   "}},
        {{"lastName", "Costa"}},
        {{"firstName", "Bruno"}, {"phone", "ligue-me"}},
        {{"firstName", std::string(81, 'a')}},
    };
    for (const auto& body : refused) {
        auto answer = service.post("/api/korvel/me", body, token);
        EXPECT_EQ(answer.status, 400) << body.dump();
        EXPECT_FALSE(answer.json().at("error").get<std::string>().empty());
    }
    EXPECT_EQ(service.post("/api/korvel/me", {{"firstName", "   "}}, token).json().at("error"),
              "O nome é obrigatório.");
}

TEST(People, APictureIsCheckedByContentAndSizeAndServedWithoutAToken) {
    DemoService service;
    const auto token = service.sign_in(kBruno);
    const auto picture = png_of_size(2048);
    auto stored = upload(service, token, multipart("avatar", picture));
    ASSERT_EQ(stored.status, 200) << stored.body;
    const auto avatar = service.get("/api/korvel/me", token).json().at("avatar").get<std::string>();
    // The stored address is a full URL that begins with the service's own. The test must stop if
    // it does not, because the next step cuts that prefix off to get the path.
    ASSERT_TRUE(avatar.starts_with(service.url() + "/api/korvel/avatars/")) << avatar;
    // No Authorization header is sent, so the picture must be served to a request without a
    // session.
    auto served = http_request(service.url(), "GET", avatar.substr(service.url().size()));
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.body, picture);
    EXPECT_EQ(served.header("content-type"), "image/png");
    // Tells browsers to keep to the declared type and not guess another from uploaded bytes.
    EXPECT_EQ(served.header("x-content-type-options"), "nosniff");

    // 10485760 is 10 x 1024 x 1024. The multipart wrapping makes the whole body larger than that,
    // so the limit must apply to the picture and not to the request.
    EXPECT_EQ(upload(service, token, multipart("avatar", png_of_size(10485760))).status, 200)
        << "exactly 10 MiB";
    const auto largest = service.get("/api/korvel/me", token).json().at("avatar").get<std::string>();
    // New content gets a new address, so a cached copy of the old picture is not shown in its
    // place.
    EXPECT_NE(largest, avatar);
    // One byte over the limit is enough to be refused.
    auto too_big = upload(service, token, multipart("avatar", png_of_size(10485761)));
    EXPECT_EQ(too_big.status, 413);
    EXPECT_EQ(too_big.json().at("error"), "A imagem deve ter no máximo 10 MB.");

    // The first two bodies claim to be PNG but hold other content, giving 415. The last two have a
    // good picture under the wrong field name and no multipart structure, giving 400.
    const std::vector<std::pair<std::string, int>> refused = {
        {multipart("avatar", "<svg xmlns=\"http://www.w3.org/2000/svg\"><script>alert(1)</script></svg>"),
         415},
        {multipart("avatar", "só texto, com nome de foto"), 415},
        {multipart("picture", picture), 400},
        {"not multipart at all", 400},
    };
    for (const auto& [body, status] : refused) {
        auto answer = upload(service, token, body);
        EXPECT_EQ(answer.status, status) << body.substr(0, 60);
        EXPECT_FALSE(answer.json().at("error").get<std::string>().empty());
    }
    EXPECT_EQ(service.get("/api/korvel/me", token).json().at("avatar"), largest)
        << "refusals keep the picture";
    EXPECT_EQ(http_request(service.url(), "GET", "/api/korvel/avatars/nothing-here.png").status, 404);
}

// The hex SHA-256 of `bytes`: the key the service stores a file under.
std::string content_key(const std::string& bytes) {
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    std::string hex;
    for (const auto byte : digest) {
        // Each byte gives two digits, high half first: 0xa7 becomes "a7". Swapping the halves
        // would produce a key that matches no file, and the 404 checks that use it would pass for
        // the wrong reason.
        hex.push_back("0123456789abcdef"[byte >> 4]);
        hex.push_back("0123456789abcdef"[byte & 15]);
    }
    return hex;
}

TEST(People, ThePictureAddressServesPicturesPeopleShowAndNoOtherStoredFile) {
    DemoService service;
    const auto token = service.sign_in(kBruno);
    // The two pictures differ in length, so their content differs and they get separate addresses.
    const auto first = png_of_size(1024);
    ASSERT_EQ(upload(service, token, multipart("avatar", first)).status, 200);
    const auto replaced = service.get("/api/korvel/me", token).json().at("avatar").get<std::string>();
    ASSERT_EQ(upload(service, token, multipart("avatar", png_of_size(1500))).status, 200);
    const auto shown = service.get("/api/korvel/me", token).json().at("avatar").get<std::string>();
    EXPECT_EQ(http_request(service.url(), "GET", shown.substr(service.url().size())).status, 200);
    // The first picture was served only while someone showed it. Once replaced, its old address
    // answers 404.
    EXPECT_EQ(http_request(service.url(), "GET", replaced.substr(service.url().size())).status, 404);

    // A file sent in a conversation is stored the same way, by its content; its hash opens nothing here.
    const std::string secret = "contrato confidencial";
    const auto room = service.conversation("bruno", "atendimento");
    // Sending a file takes two steps: the service is told the name, type and exact size and
    // returns an address, then the bytes are put there with the same type.
    const auto signed_upload =
        service.ok("bruno", "POST", "/api/korvel/channels/" + room + "/attachments/sign",
                   {{"filename", "c.txt"}, {"contentType", "text/plain"}, {"size", secret.size()}});
    const auto upload_url = signed_upload.at("uploadUrl").get<std::string>();
    // The upload must succeed, otherwise the 404 answers below would only show that no such file
    // was stored.
    ASSERT_EQ(http_request(service.url(), "PUT", upload_url.substr(service.url().size()), secret,
                           {{"Content-Type", "text/plain"}})
                  .status,
              200);
    // Each picture extension is tried with the right hash, so knowing the content of a file is not
    // enough to fetch it through the picture route.
    for (const auto* extension : {".png", ".jpg", ".gif", ".webp"}) {
        EXPECT_EQ(http_request(service.url(), "GET", "/api/korvel/avatars/" + content_key(secret) + extension)
                      .status,
                  404)
            << extension;
    }
}

TEST(People, AChosenPresenceIsKeptWithItsStatusLine) {
    DemoService service;
    const auto token = service.sign_in(kBruno);
    ASSERT_EQ(
        service.post("/api/korvel/presence", {{"status", "dnd"}, {"statusText", "Em reunião"}}, token).status,
        204);
    // Read back through the directory, which is what colleagues see: the status line shows there,
    // while the chosen presence stays hidden until a socket is open.
    const auto users = service.get("/api/korvel/users", token).json();
    const auto* bruno_after = find_by(users, "email", kBruno);
    ASSERT_NE(bruno_after, nullptr);
    EXPECT_EQ(bruno_after->at("statusText"), "Em reunião");
    EXPECT_EQ(bruno_after->at("presence"), "offline") << "without a socket everyone sees offline";

    // Here a missing member means no change, unlike the phone in the profile editor, where leaving
    // it out clears it.
    ASSERT_EQ(service.post("/api/korvel/presence", {{"status", "away"}}, token).status, 204);
    EXPECT_EQ(service.get("/api/korvel/me", token).json().at("statusText"), "Em reunião")
        << "kept when none is sent";
    // Refused are an unknown status, a status line sent without a status, and a line of 201
    // characters.
    for (const auto& body : {json{{"status", "sleeping"}}, json{{"statusText", "x"}},
                             json{{"status", "busy"}, {"statusText", std::string(201, 'x')}}}) {
        EXPECT_EQ(service.post("/api/korvel/presence", body, token).status, 400) << body.dump();
    }
}

}  // namespace
}  // namespace korvel::testing
