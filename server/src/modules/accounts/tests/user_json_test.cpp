/*
 * Checks the JSON that describes a signed-in person and the initials built from their name. A
 * shared sample user goes through me_json, and single members of the result are compared. The
 * tests fix which members are sent even when empty, which are left out, and that initials are cut
 * by character and not by byte.
 */
#include "modules/accounts/user_json.h"

#include <gtest/gtest.h>

namespace korvel::accounts {
namespace {

// Department, phone, company, avatar, status text and roles stay unset, so the first test can see
// how each empty field is treated.
accounts::UserProfile bruno() {
    accounts::UserProfile user;
    user.id = 42;
    user.email = "bruno.costa@demo.korvel.test";
    user.first_name = "Bruno";
    user.last_name = "Costa";
    user.job_title = "Coordenador";
    user.presence = "available";
    user.permissions = {"Screen:Agenda:View"};
    return user;
}

TEST(UserJson, MeCarriesTheUserRecordWithTextIdAndLists) {
    auto json = me_json(bruno());
    EXPECT_EQ(json.at("id"), "42");
    EXPECT_EQ(json.at("name"), "Bruno Costa");
    EXPECT_EQ(json.at("initials"), "BC");
    EXPECT_EQ(json.at("role"), "Coordenador");
    EXPECT_EQ(json.at("statusText"), "");
    EXPECT_EQ(json.at("permissions"), nlohmann::json::array({"Screen:Agenda:View"}));
    EXPECT_EQ(json.at("roles"), nlohmann::json::array());
    // Optional members are left out rather than sent empty.
    for (const char* absent : {"avatar", "department", "phone", "company"})
        EXPECT_FALSE(json.contains(absent));
}

TEST(UserJson, AvatarOnlyWhenThereIsOne) {
    auto user = bruno();
    // An avatar that is set but empty must count as no avatar, the same as an unset one.
    user.avatar = "";
    EXPECT_FALSE(me_json(user).contains("avatar"));
    user.avatar = "https://cdn.test/b.png";
    EXPECT_EQ(me_json(user).at("avatar"), "https://cdn.test/b.png");
}

TEST(UserJson, InitialsTakeWholeCharacters) {
    struct Case {
        const char* first;
        const char* last;
        const char* initials;
    };
    // "É" takes two bytes in UTF-8 and "李" three, so cutting by byte would break them. " Ana"
    // shows that leading spaces are skipped.
    for (const auto& [first, last, expected] : std::vector<Case>{{"ana", "lima", "AL"},
                                                                 {"Érica", "Úrsula", "ÉÚ"},
                                                                 {" Ana", "", "A"},
                                                                 {"", "", ""},
                                                                 {"李", "王", "李王"}}) {
        EXPECT_EQ(initials(first, last), expected) << first << " " << last;
    }
}

}  // namespace
}  // namespace korvel::accounts
