/*
 * Checks helpers that can be tested without a database or a running server: the chart's treatment
 * of loops, external ids, finding a field in a multipart body, decoding a query and telling image
 * types by content. The inputs are literals or small values built in place.
 */
#include <gtest/gtest.h>

#include "http/multipart.h"
#include "http/query.h"
#include "modules/people/external_contacts.h"
#include "modules/people/org_chart.h"
#include "util/image_type.h"

namespace korvel {
namespace {

using accounts::UserProfile;

// Sets what the chart tests look at; the name is P followed by the id, so person 1 is P1.
UserProfile person(std::int64_t id, std::optional<std::int64_t> manager) {
    UserProfile profile;
    profile.id = id;
    profile.first_name = "P" + std::to_string(id);
    profile.manager_id = manager;
    profile.presence = "offline";
    return profile;
}

TEST(OrgChart, DropsTheLinkThatClosesALoopAndManagersOutsideTheList) {
    // 1 <- 2 <- 3 is a chain; 4 -> 5 -> 4 a loop; 6 -> 6 manages itself; 7 reports to someone unknown.
    const std::vector<UserProfile> people = {person(1, {}), person(2, 1), person(3, 2), person(4, 5),
                                             person(5, 4),  person(6, 6), person(7, 99)};
    const auto managers = people::acyclic_managers(people);
    EXPECT_EQ(managers.at(2), 1);
    EXPECT_EQ(managers.at(3), 2);
    EXPECT_EQ(managers.at(4), 5);
    EXPECT_EQ(managers.at(5), std::nullopt) << "the loop 4 -> 5 -> 4 is cut once";
    EXPECT_EQ(managers.at(6), std::nullopt);
    EXPECT_EQ(managers.at(7), std::nullopt);

    const auto nodes = people::org_nodes(people);
    // Ends the test on a wrong size, because nodes is const and indexing a const JSON array past
    // its end is undefined.
    ASSERT_EQ(nodes.size(), people.size());
    EXPECT_EQ(nodes[2]["managerId"], "2");
    EXPECT_TRUE(nodes[0]["managerId"].is_null());
    EXPECT_EQ(nodes[0]["name"], "P1");
}

TEST(ExternalIds, AreApartFromTheOrganisationsAndCannotBeCounted) {
    const std::string token(64, 'a');
    people::ExternalContact contact{.id = 12, .email = "a@x.test", .public_id = token};
    EXPECT_EQ(people::external_id(contact), "ext-" + token);
    EXPECT_EQ(people::parse_external_id("ext-" + token), token);
    // Near misses: a plain number, the prefix alone, the contact's row number 12 in place of its
    // token, the bot-like id, a token one character short of 64 and one in capitals.
    for (const auto& id :
         {std::string("12"), std::string("ext-"), std::string("ext-12"), std::string("u-bot"),
          "ext-" + std::string(63, 'a'), "ext-" + std::string(64, 'A')}) {
        EXPECT_EQ(people::parse_external_id(id), std::nullopt) << id;
    }
}

TEST(Multipart, FindsANamedFieldAmongOthers) {
    EXPECT_EQ(http::multipart_boundary("multipart/form-data; boundary=----abc"), "----abc");
    EXPECT_EQ(http::multipart_boundary("Multipart/Form-Data; charset=x; boundary=\"q b\""), "q b");
    EXPECT_EQ(http::multipart_boundary("application/json"), std::nullopt);
    EXPECT_EQ(http::multipart_boundary("multipart/form-data"), std::nullopt);

    // The second part's filename contains name=avatar ahead of the real name parameter, so a plain
    // text search would match in the wrong place. The content has a line break inside it, to show
    // that a line break alone does not end a part.
    const std::string body =
        "--XY\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\nhello\r\n"
        "--XY\r\nContent-Disposition: form-data; filename=\"name=avatar\"; name=\"avatar\"\r\n"
        "Content-Type: image/png\r\n\r\nPIC\r\nTURE\r\n--XY--\r\n";
    const auto part = http::find_form_field(body, "XY", "avatar");
    ASSERT_TRUE(part);
    EXPECT_EQ(body.substr(part->offset, part->length), "PIC\r\nTURE");
    EXPECT_EQ(http::find_form_field(body, "XY", "missing"), std::nullopt);
    // The first 70 bytes hold the note part (60), the next delimiter line (6) and the letters
    // "Cont" of a header, so the avatar part has begun but its name is not there yet.
    EXPECT_EQ(http::find_form_field(body.substr(0, 70), "XY", "avatar"), std::nullopt) << "cut short";
    EXPECT_EQ(http::find_form_field("garbage", "XY", "avatar"), std::nullopt);
}

TEST(Query, DecodesTheNamedValue) {
    EXPECT_EQ(http::query_value("email=ana%40x.test&b=1", "email"), "ana@x.test");
    EXPECT_EQ(http::query_value("a=1&email=a+b", "email"), "a b");
    // A name without an equals sign is present with an empty value, which differs from an absent
    // name on the next line.
    EXPECT_EQ(http::query_value("email", "email"), "");
    EXPECT_EQ(http::query_value("other=1", "email"), std::nullopt);
    // An escape that is cut short or not hexadecimal gives no value at all, rather than the raw
    // text.
    EXPECT_EQ(http::query_value("email=%4", "email"), std::nullopt);
    EXPECT_EQ(http::query_value("email=%zz", "email"), std::nullopt);
}

TEST(ImageType, IsToldByContentNotByName) {
    using namespace std::string_view_literals;
    EXPECT_EQ(sniff_image("\x89PNG\r\n\x1a\n...."sv)->content_type, "image/png");
    EXPECT_EQ(sniff_image("\xFF\xD8\xFF\xE0"sv)->extension, "jpg");
    EXPECT_EQ(sniff_image("GIF89a"sv)->content_type, "image/gif");
    // The sv suffix keeps the zero bytes: read as a plain C string, this header would end right
    // after the \x10 byte.
    EXPECT_EQ(sniff_image("RIFF\x10\0\0\0WEBPVP8 "sv)->content_type, "image/webp");
    // The last sample begins with RIFF, as WebP does, but goes on with WAVE, so the first four
    // bytes alone must not decide. Empty input has to give none as well.
    for (const auto head :
         {"<svg xmlns=\"http://www.w3.org/2000/svg\">"sv, "%PDF-1.7"sv, ""sv, "RIFF\0\0\0\0WAVE"sv}) {
        EXPECT_EQ(sniff_image(head), std::nullopt);
    }
    EXPECT_EQ(image_type_of_extension("png")->content_type, "image/png");
    EXPECT_EQ(image_type_of_extension("svg"), std::nullopt);
}

}  // namespace
}  // namespace korvel
