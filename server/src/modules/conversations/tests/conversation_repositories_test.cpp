/*
 * Runs the conversation repositories, the message search and the blob sweep against a test
 * database, and checks a few pure helpers for sizes, file kinds and picture headers. The fixture
 * creates three accounts and a group of two before each test, and the tests then write through one
 * repository and read back through another, so they also cover how the repositories agree on the
 * same records. The file tests build on that fixture with a blob folder and a collector. Times are
 * small made-up numbers passed in by the tests, which lets expiry and due times be checked
 * exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "modules/accounts/sql_account_store.h"
#include "modules/conversations/attachment_repository.h"
#include "modules/conversations/conversation_repository.h"
#include "modules/conversations/member_repository.h"
#include "modules/conversations/message_repository.h"
#include "modules/conversations/message_search.h"
#include "modules/conversations/picture_size.h"
#include "modules/conversations/reaction_repository.h"
#include "modules/conversations/record_json.h"
#include "modules/conversations/scheduled_repository.h"
#include "modules/conversations/sql_conversation_store.h"
#include "modules/conversations/team_repository.h"
#include "modules/people/avatar_blobs.h"
#include "storage/blob_collector.h"
#include "support/new_person.h"
#include "support/test_database.h"
#include "util/text.h"

namespace korvel {
namespace {

using namespace conversations;
using namespace std::chrono_literals;

// Members are built in the order they are declared, and that order matters: the stores need db_,
// person() needs accounts_, and group_ needs both store_ and the ids of Ana and Bia. Ana creates
// the group and Bia is named as a member. Caio stays outside, so tests can use him as the stranger
// or as the one who joins later.
class ConversationStoreRepositoriesTest : public ::testing::Test {
  protected:
    std::int64_t person(const std::string& first_name) {
        auto user = testing::new_person(text::ascii_lower(first_name) + "@x.test");
        user.first_name = first_name;
        user.last_name = "Teste";
        return accounts_.create_user(std::move(user));
    }
    // Each message gets the same created_at of 1000, so tests that check an order rest on the
    // order of insertion and not on the clock.
    std::int64_t say(std::int64_t conversation, std::int64_t author, const std::string& text,
                     std::vector<std::int64_t> mentions = {}) {
        return messages_.insert({.conversation_id = conversation,
                                 .author_id = author,
                                 .text = text,
                                 .mention_ids = std::move(mentions),
                                 .created_at = 1000});
    }
    // Goes through the viewer's own list, because unread counts, mentions and display names differ
    // from one viewer to the next. When the conversation is missing, the test is marked failed but
    // goes on with an empty summary.
    ChannelSummary seen_by(std::int64_t viewer, std::int64_t conversation) {
        for (auto& summary : conversations_.list_for(viewer))
            if (summary.info.id == conversation) return summary;
        ADD_FAILURE() << "not listed";
        return {};
    }

    korvel::testing::TestDatabase db_;
    accounts::SqlAccountStore accounts_{*db_};
    SqlConversationStore store_{*db_};
    ConversationRepository conversations_{*db_};
    MemberRepository members_{*db_};
    MessageRepository messages_{*db_};
    const std::int64_t ana_ = person("Ana");
    const std::int64_t bia_ = person("Bia");
    const std::int64_t caio_ = person("Caio");
    // The creator is not in member_ids, yet is a member as well: later checks find Ana listed here
    // and holding the owner role.
    const std::int64_t group_ = store_.create_conversation(
        {.type = ConversationType::Group, .name = "Grupo", .created_by = ana_, .member_ids = {bia_}});
};

// Of the three messages, Bia wrote the last, so she has 2 unread and Ana has 1: a person's own
// messages do not count. The second message mentions Bia, Caio and Ana herself, which gives Bia
// one mention and its author none.
TEST_F(ConversationStoreRepositoriesTest, CountsAreEachMembersOwnFromTheirReadPosition) {
    say(group_, ana_, "um");
    say(group_, ana_, "dois", {bia_, caio_, ana_});
    say(group_, bia_, "três");
    const auto bia = seen_by(bia_, group_);
    EXPECT_EQ(bia.unread, 2);
    EXPECT_EQ(bia.mentions, 1);
    EXPECT_EQ(bia.last_message_preview, "três");
    EXPECT_EQ(seen_by(ana_, group_).unread, 1);
    EXPECT_EQ(seen_by(ana_, group_).mentions, 0) << "a mention of oneself does not count";
    // A second conversation with two mentions of Bia shows that counts do not leak: 2 here, while
    // the group stays at 1.
    const auto direct = store_.create_conversation(
        {.type = ConversationType::Dm, .created_by = ana_, .member_ids = {ana_, bia_}});
    say(direct, ana_, "oi", {bia_});
    say(direct, ana_, "de novo", {bia_});
    EXPECT_EQ(seen_by(bia_, direct).mentions, 2);
    EXPECT_EQ(seen_by(bia_, group_).mentions, 1) << "mentions count in their own conversation only";
    EXPECT_EQ(members_.role_of(group_, ana_), MemberRole::owner);

    // Reading clears unread and mentions together, since both are counted from the same read
    // position.
    members_.mark_read(group_, bia_);
    EXPECT_EQ(seen_by(bia_, group_).unread, 0);
    EXPECT_EQ(seen_by(bia_, group_).mentions, 0);
    // Marking as unread shows 1 although nothing new has arrived. The next message does not add to
    // that mark, so the count is still 1 after "quatro" and not 2.
    members_.mark_unread(group_, bia_);
    EXPECT_EQ(seen_by(bia_, group_).unread, 1);
    say(group_, ana_, "quatro");
    EXPECT_EQ(seen_by(bia_, group_).unread, 1);
    // One entry for a group of two: Bia has marked the group as read and Ana has not.
    ASSERT_EQ(members_.reads(group_).size(), 1u);

    // Someone added later starts with nothing unread.
    EXPECT_EQ(members_.add(group_, {caio_, bia_}, MemberRole::member), std::vector<std::int64_t>{caio_});
    // Four messages are already there, one of them mentioning Caio, and none counts for him. The
    // add before this named Bia too but answered Caio alone, as it reports just the people who
    // were not yet members.
    EXPECT_EQ(seen_by(caio_, group_).unread, 0);
}

// A lookup must match the whole set of members, in either order. Ana's conversation with herself
// must not be found for Ana and Bia, and Bia's membership in the pair must not make it pass for a
// conversation with herself.
TEST_F(ConversationStoreRepositoriesTest, DirectConversationsAreFoundByTheirExactPair) {
    const auto pair = store_.create_conversation(
        {.type = ConversationType::Dm, .created_by = ana_, .member_ids = {ana_, bia_}});
    const auto notes =
        store_.create_conversation({.type = ConversationType::Dm, .created_by = ana_, .member_ids = {ana_}});
    EXPECT_EQ(conversations_.find_direct(ana_, bia_), pair);
    EXPECT_EQ(conversations_.find_direct(bia_, ana_), pair);
    EXPECT_EQ(conversations_.find_direct(ana_, ana_), notes);
    EXPECT_FALSE(conversations_.find_direct(bia_, bia_).has_value());
    EXPECT_FALSE(conversations_.find_direct(ana_, caio_).has_value());
    // A direct conversation has no name of its own and shows the other person's, so each side sees
    // a different one. With nobody else in it, it shows the viewer's own name.
    EXPECT_EQ(seen_by(bia_, pair).display_name, "Ana Teste");
    EXPECT_EQ(seen_by(ana_, pair).display_name, "Bia Teste");
    EXPECT_EQ(seen_by(ana_, notes).display_name, "Ana Teste");
}

// Pages come oldest first but are cut from the newest end. With message 5 deleted out of 0 to 6, a
// page of three holds 3, 4 and 6: the deleted one does not use up a place in the page.
TEST_F(ConversationStoreRepositoriesTest, PagesGoBackFromBeforeAndLeaveDeletedOut) {
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 7; ++i) ids.push_back(say(group_, ana_, std::to_string(i)));
    messages_.soft_delete(ids[5]);
    auto page = messages_.list(group_, 3, std::nullopt);
    ASSERT_EQ(page.size(), 3u);
    EXPECT_EQ(page[0].id, ids[3]);
    EXPECT_EQ(page[1].id, ids[4]);
    EXPECT_EQ(page[2].id, ids[6]);
    // The position is exclusive, so asking for what is before message 3 gives 0, 1 and 2. The
    // caller can pass the first id of one page to get the page before it, until a page comes back
    // empty.
    page = messages_.list(group_, 3, ids[3]);
    ASSERT_EQ(page.size(), 3u);
    EXPECT_EQ(page.front().id, ids[0]);
    EXPECT_TRUE(messages_.list(group_, 3, ids[0]).empty());
    EXPECT_FALSE(messages_.find(ids[5]).has_value());
}

// Toggling another emoji replaces the person's earlier one and counts as added, while toggling the
// same emoji again takes it away.
TEST_F(ConversationStoreRepositoriesTest, OneReactionPerPersonPerMessage) {
    ReactionRepository reactions(*db_);
    const auto id = say(group_, ana_, "oi");
    EXPECT_TRUE(reactions.toggle(id, bia_, "👍").added);
    const auto replaced = reactions.toggle(id, bia_, "🎉");
    EXPECT_TRUE(replaced.added);
    EXPECT_EQ(replaced.emoji, "🎉");
    EXPECT_TRUE(reactions.toggle(id, ana_, "🎉").added);
    auto message = messages_.find(id);
    // A single group is left because Bia's first emoji went away when she changed it, and Ana then
    // chose the same one as Bia.
    ASSERT_EQ(message->reactions.size(), 1u);
    auto reacted = message->reactions[0].user_ids;
    // Sorted before comparing, so the test does not depend on the order in which the people are
    // listed.
    std::sort(reacted.begin(), reacted.end());
    EXPECT_EQ(reacted, (std::vector<std::int64_t>{ana_, bia_}));
    EXPECT_FALSE(reactions.toggle(id, bia_, "🎉").added);
    EXPECT_EQ(messages_.find(id)->reactions[0].user_ids, std::vector<std::int64_t>{ana_});
}

// Follows one upload through its states: signed, filled, claimed. Each step works once and only
// from the state before it.
TEST_F(ConversationStoreRepositoriesTest, AnUploadIsClaimedOnceByItsOwnerForItsConversation) {
    AttachmentRepository attachments(*db_);
    attachments.add_upload({.key = "k1",
                            .token = "t1",
                            .user_id = ana_,
                            .conversation_id = group_,
                            .file_name = "a.txt",
                            .content_type = "text/plain",
                            .max_bytes = 10,
                            .expires_at = 5000});
    EXPECT_FALSE(attachments.claim_upload("k1", ana_, group_).has_value()) << "nothing uploaded yet";
    // The expiry time itself is already too late: with expires_at at 5000, the token works at 4999
    // and not at 5000.
    EXPECT_TRUE(attachments.pending_upload("t1", 4999).has_value());
    EXPECT_FALSE(attachments.pending_upload("t1", 5000).has_value()) << "expired";
    EXPECT_TRUE(attachments.fill_upload("k1", "blob", 3));
    // A second fill is refused, so the first blob stays, as the claim further down confirms.
    // Filling also uses up the token, which is why it is no longer pending even at time 1, long
    // before expiry.
    EXPECT_FALSE(attachments.fill_upload("k1", "other", 3));
    EXPECT_FALSE(attachments.pending_upload("t1", 1).has_value());
    // A claim by another person or for another conversation fails without using up the upload, so
    // the right claim after these still succeeds.
    EXPECT_FALSE(attachments.claim_upload("k1", bia_, group_).has_value());
    EXPECT_FALSE(attachments.claim_upload("k1", ana_, group_ + 1).has_value());
    auto claimed = attachments.claim_upload("k1", ana_, group_);
    ASSERT_TRUE(claimed.has_value());
    EXPECT_EQ(claimed->blob_key, "blob");
    EXPECT_FALSE(attachments.claim_upload("k1", ana_, group_).has_value());
}

// One message is due at 100 and the other at 900. Asking at 500 must give only the first, and
// finishing it must move the next due time on to 900.
TEST_F(ConversationStoreRepositoriesTest, ADueScheduledMessageIsTakenOnce) {
    ScheduledRepository scheduled(*db_);
    const auto id = scheduled.create({.user_id = ana_,
                                      .conversation_id = group_,
                                      .text = "mais tarde",
                                      .mention_ids = {bia_},
                                      .scheduled_at = 100});
    scheduled.create({.user_id = ana_, .conversation_id = group_, .text = "depois", .scheduled_at = 900});
    EXPECT_EQ(scheduled.next_due(), 100);
    (*db_).write([&](storage::Connection&) {
        // Looking up and finishing happen inside one write, so the message is marked before the
        // block ends. A failed ASSERT here leaves only the lambda, and the checks after the write
        // still run.
        auto due = scheduled.due(500, 10);
        ASSERT_EQ(due.size(), 1u);
        EXPECT_EQ(due[0].mention_ids, std::vector<std::int64_t>{bia_});
        scheduled.finish(id, kScheduledSent, std::nullopt);
    });
    EXPECT_TRUE(scheduled.due(500, 10).empty());
    // Once sent, a message can no longer be cancelled, not even by the person who scheduled it.
    EXPECT_EQ(scheduled.cancel(id, ana_), CancelOutcome::not_pending);
    EXPECT_EQ(scheduled.next_due(), 900);
}

// Bia is not in "Outro", so the hidden message there must never show up for her, although it
// contains the same word.
TEST_F(ConversationStoreRepositoriesTest, SearchFoldsAccentsAndCaseWithinTheMembersConversations) {
    auto search = make_message_search(*db_);
    const auto elsewhere =
        store_.create_conversation({.type = ConversationType::Group, .name = "Outro", .created_by = caio_});
    const auto visible = say(group_, ana_, "Reunião sobre a AÇÃO");
    say(elsewhere, caio_, "ação escondida");
    // The queries cover missing accents, other case and the start of a word. The last one is made
    // of characters that a full-text query language could read as syntax, and it must be taken as
    // plain input.
    for (const std::string query : {"acao", "Ação", "REUNIAO", "reun", "\"a* OR"}) {
        const auto hits = search->search(bia_, query, 10);
        SCOPED_TRACE(query);
        if (query.starts_with("\"")) continue;  // only needs not to throw
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].message_id, visible);
        EXPECT_EQ(hits[0].ts, 1000);
        EXPECT_EQ(hits[0].author_name, "Ana Teste");
    }
    // An edit must reach the search too: the old word stops matching for Bia, while Caio still
    // finds his own message in the other group.
    messages_.edit(visible, "outra coisa");
    EXPECT_TRUE(search->search(bia_, "acao", 10).empty());
    EXPECT_EQ(search->search(caio_, "acao", 10).size(), 1u);

    // The newest hits up to the limit, newest first, deleted ones left out.
    std::vector<std::int64_t> said;
    // With "festa 5" deleted and a limit of three, the hits are 4, 3 and 2. The deleted message
    // must be dropped before the limit applies, or only two would come back.
    for (int i = 0; i < 6; ++i) said.push_back(say(group_, ana_, "festa " + std::to_string(i)));
    messages_.soft_delete(said[5]);
    std::vector<std::int64_t> found;
    for (const auto& hit : search->search(bia_, "fest", 3)) found.push_back(hit.message_id);
    EXPECT_EQ(found, (std::vector<std::int64_t>{said[4], said[3], said[2]}));
}

// An id that came back could make an old reference point at a new record, so new ids must be
// greater than deleted ones and not merely different from those still stored.
TEST_F(ConversationStoreRepositoriesTest, IdsOfDeletedTeamsConversationsAndMessagesAreNeverGivenAgain) {
    TeamRepository teams(*db_);
    // The newest of each kind is the one deleted: the id an engine that reuses keys would hand out next.
    const auto team = teams.create({.name = "Eventos"}, false, ana_);
    const auto channel = store_.create_conversation(
        {.type = ConversationType::Channel, .name = "geral", .created_by = ana_, .team_id = team});
    const auto group = store_.create_conversation(
        {.type = ConversationType::Group, .name = "Só hoje", .created_by = ana_, .member_ids = {bia_}});
    const auto message = say(group, ana_, "tchau");
    // Removing a team takes its channels along and answers their ids.
    EXPECT_EQ(teams.remove(team), std::vector<std::int64_t>{channel});
    conversations_.remove(group);

    EXPECT_GT(teams.create({.name = "Outra"}, false, ana_), team);
    EXPECT_GT(
        store_.create_conversation({.type = ConversationType::Group, .name = "Nova", .created_by = ana_}),
        group);
    // The deleted message went with its group. The new one is written to another conversation,
    // which shows that message ids rise across conversations.
    EXPECT_GT(say(group_, ana_, "oi"), message);
}

// Leaving and being taken out both end the membership, but only the second is remembered. Bia
// leaves "roteiros" and may join it again; Caio is taken out and is not offered it until someone
// adds him back.
TEST_F(ConversationStoreRepositoriesTest, WhoWasTakenOutIsRememberedUntilAddedBackAndIsOfferedNothing) {
    TeamRepository teams(*db_);
    const auto team = teams.create({.name = "Eventos"}, false, ana_);
    teams.add_members(team, {bia_, caio_}, MemberRole::member);
    // The topic is set for "roteiros" alone, so that the listing can be checked to carry it.
    auto channel = [&](const std::string& name, bool is_private) {
        return store_.create_conversation({.type = ConversationType::Channel,
                                           .name = name,
                                           .topic = name == "roteiros" ? "Falas" : "",
                                           .is_private = is_private,
                                           .created_by = ana_,
                                           .member_ids = {ana_},
                                           .team_id = team});
    };
    const auto scripts = channel("roteiros", false);
    const auto open = channel("avisos", false);
    // Its id is not needed: the channel is there so the listing has a private one to leave out.
    channel("bastidores", true);
    members_.add(open, {bia_, caio_}, MemberRole::member);
    members_.add(scripts, {bia_, caio_}, MemberRole::member);

    EXPECT_TRUE(members_.remove(scripts, bia_, Departure::left));
    EXPECT_TRUE(members_.remove(scripts, caio_, Departure::taken_out));
    EXPECT_FALSE(members_.remove(scripts, caio_, Departure::taken_out)) << "no longer a member";
    EXPECT_FALSE(members_.was_taken_out(scripts, bia_));
    EXPECT_TRUE(members_.was_taken_out(scripts, caio_));

    const auto offered = teams.joinable_channels(team, bia_);
    // Of the three channels, Bia is still in "avisos" and "bastidores" is private, which leaves
    // "roteiros". Its member count is 1 because only Ana remains in it.
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].id, scripts);
    EXPECT_EQ(offered[0].topic, "Falas");
    EXPECT_EQ(offered[0].member_count, 1);
    EXPECT_TRUE(teams.joinable_channels(team, caio_).empty()) << "taken out, and the rest private or joined";

    // Adding the person back makes them a member and clears the memory of the removal in the same
    // step.
    EXPECT_EQ(members_.add(scripts, {caio_}, MemberRole::member), std::vector<std::int64_t>{caio_});
    EXPECT_FALSE(members_.was_taken_out(scripts, caio_));
}

// Stored files against the records that name them: what a person keeps counts against their quota, and a
// sweep leaves exactly the blobs something still names.
class ConversationStoreFilesTest : public ConversationStoreRepositoriesTest {
  protected:
    // The collector asks each registered source which blobs are still named. Both are needed here:
    // without the avatars, the current picture would be swept as if nothing named it.
    ConversationStoreFilesTest() {
        collector_.add(std::make_shared<AttachmentBlobs>(*db_));
        collector_.add(std::make_shared<people::AvatarBlobs>(accounts_));
    }

    // An upload of `bytes` by `user`, signed with room for `max_bytes`, filled unless `bytes` is empty.
    std::string upload(std::int64_t user, std::int64_t conversation, const std::string& bytes,
                       std::int64_t expires_at, std::int64_t max_bytes = 100) {
        // The counter gives each upload in a test its own key and token: u1 with tu1, u2 with tu2
        // and so on.
        const auto key = "u" + std::to_string(++uploads_);
        attachments_.add_upload({.key = key,
                                 .token = "t" + key,
                                 .user_id = user,
                                 .conversation_id = conversation,
                                 .file_name = "f.txt",
                                 .content_type = "text/plain",
                                 .max_bytes = max_bytes,
                                 .expires_at = expires_at});
        if (!bytes.empty()) {
            EXPECT_TRUE(attachments_.fill_upload(key, blobs_.put_bytes(bytes), std::ssize(bytes)));
        }
        return key;
    }
    // A message of `user` carrying the upload as its attachment; answers the message.
    std::int64_t send_with(std::int64_t user, std::int64_t conversation, const std::string& key) {
        // The message is inserted first because the attachment record needs its id. The claim must
        // name the same person and conversation as the upload, and it hands over the blob key and
        // size for the attachment.
        const auto message = messages_.insert(
            {.conversation_id = conversation, .author_id = user, .text = "anexo", .created_at = 1});
        const auto finished = attachments_.claim_upload(key, user, conversation);
        EXPECT_TRUE(finished.has_value());
        attachments_.add_attachment({.message_id = message,
                                     .conversation_id = conversation,
                                     .token = "a" + key,
                                     .blob_key = finished->blob_key,
                                     .name = "f.txt",
                                     .content_type = "text/plain",
                                     .size = finished->size});
        return message;
    }
    bool stored(const std::string& bytes) {
        // The key of a blob depends on its bytes alone, so putting the same bytes into a separate
        // probe folder gives the key to look for. Putting them into blobs_ itself would create the
        // very blob being checked.
        return blobs_.find(storage::FolderBlobStore(db_.folder() / "probe").put_bytes(bytes)).has_value();
    }

    // Declared before collector_, which is built on it.
    storage::FolderBlobStore blobs_{db_.folder() / "blobs"};
    AttachmentRepository attachments_{*db_};
    storage::BlobCollector collector_{blobs_};
    int uploads_ = 0;
};

// The sweeps at 2000 fall between the two expiry times in use, 1000 and 5000, so Bia's open upload
// still protects its blob while the others have only their messages to do so.
TEST_F(ConversationStoreFilesTest, ASweepAfterExpiryLeavesOnlyWhatSomethingStillNames) {
    // Filling the disk: uploads signed and filled, never sent, and the address expires at 1000.
    for (int i = 0; i < 20; ++i) upload(ana_, group_, "lixo " + std::to_string(i), 1000);
    const auto kept = send_with(ana_, group_, upload(ana_, group_, "enviado", 1000));
    const auto open = upload(bia_, group_, "ainda aberto", 5000);
    messages_.soft_delete(send_with(ana_, group_, upload(ana_, group_, "apagado", 1000)));
    const auto doomed = store_.create_conversation({.type = ConversationType::Group, .created_by = ana_});
    send_with(ana_, doomed, upload(ana_, doomed, "da conversa apagada", 1000));
    conversations_.remove(doomed);
    // The same bytes sent twice are one blob, kept while either message is.
    const auto twice = send_with(bia_, group_, upload(bia_, group_, "duas vezes", 1000));
    messages_.soft_delete(send_with(bia_, group_, upload(bia_, group_, "duas vezes", 1000)));
    // The second picture replaces the first on the account, so "foto antiga" is no longer named by
    // anything.
    for (const std::string picture : {"foto antiga", "foto nova"}) {
        accounts_.set_avatar(ana_, "http://h/api/korvel/avatars/" + blobs_.put_bytes(picture) + ".png");
    }

    // Nothing is younger than no grace at all; with an hour's grace nothing goes yet.
    EXPECT_EQ(collector_.sweep(2000, 1h), 0u);
    // The 23 are the 20 unsent uploads, the file of the deleted message, the file of the removed
    // conversation and the old picture.
    EXPECT_EQ(collector_.sweep(2000, 0s), 23u);
    for (const std::string gone : {"lixo 0", "lixo 19", "apagado", "da conversa apagada", "foto antiga"})
        EXPECT_FALSE(stored(gone)) << gone;
    for (const std::string still : {"enviado", "ainda aberto", "duas vezes", "foto nova"})
        EXPECT_TRUE(stored(still)) << still;
    EXPECT_TRUE(messages_.find(kept).has_value());
    EXPECT_TRUE(messages_.find(twice).has_value());

    // Once sent, a file outlives the record of its upload.
    send_with(bia_, group_, open);
    // At 6000 the upload has expired as well, so only the attachment of the sent message still
    // names the blob.
    EXPECT_EQ(collector_.sweep(6000, 0s), 0u);
    EXPECT_TRUE(stored("ainda aberto"));
}

// At 999 Ana has 7 bytes sent, 50 reserved by an unfilled upload and 3 in a filled one, 60 in all.
// An unfilled upload counts with its whole allowance, so signing many at once cannot get past a
// quota.
TEST_F(ConversationStoreFilesTest, APersonKeepsTheFilesOfTheirMessagesAndWhatTheirOpenUploadsMayBring) {
    EXPECT_EQ(attachments_.stored_bytes_of(ana_, 0), 0);
    send_with(ana_, group_, upload(ana_, group_, "1234567", 1000));  // 7 bytes sent
    upload(ana_, group_, "", 1000, 50);                              // room for 50, nothing sent yet
    upload(ana_, group_, "123", 1000, 50);                           // filled: its 3 bytes count
    upload(bia_, group_, "", 1000, 500);                             // another person's
    EXPECT_EQ(attachments_.stored_bytes_of(ana_, 999), 7 + 50 + 3);
    EXPECT_EQ(attachments_.stored_bytes_of(ana_, 1000), 7) << "expired uploads bring nothing";
    const auto message = send_with(ana_, group_, upload(ana_, group_, "12345", 2000));
    // 7 + 5: the second file counts once, although its upload has not expired yet. Deleting the
    // message gives the 5 bytes back.
    EXPECT_EQ(attachments_.stored_bytes_of(ana_, 1500), 12);
    messages_.soft_delete(message);
    EXPECT_EQ(attachments_.stored_bytes_of(ana_, 1500), 7);
}

// Sizes use steps of 1024 and a decimal comma: 655360 / 1024 is 640 KB, and 1887437 / 1048576 is
// about 1,8 MB.
TEST(ConversationStoreRecords, SizesKindsAndPictureHeaders) {
    EXPECT_EQ(size_text(12), "12 B");
    EXPECT_EQ(size_text(1887437), "1,8 MB");
    EXPECT_EQ(size_text(655360), "640 KB");
    EXPECT_EQ(file_kind("image/png", "x.png"), "image");
    // The content type says nothing useful here, so the kind comes from the file name, whatever
    // the case of its extension.
    EXPECT_EQ(file_kind("application/octet-stream", "Contrato.PDF"), "pdf");
    EXPECT_EQ(file_kind("text/csv", "lista.csv"), "sheet");
    EXPECT_EQ(file_kind("application/zip", "pasta.zip"), "other");

    korvel::testing::TempDir dir;
    // The length is given because the bytes include zeros, and a string built from the literal
    // alone would end at the first one.
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x01\x00\0\0\0\x50\x08\x02\0\0\0", 29);
    // SOI, an APP0 segment to skip, then a baseline frame header of 640×480.
    const std::string jpeg("\xFF\xD8\xFF\xE0\x00\x04\x00\x00\xFF\xC0\x00\x11\x08\x01\xE0\x02\x80\x03", 18);
    dir.write("a.png", png);
    dir.write("b.jpg", jpeg);
    // Cut to 20 of its 29 bytes, so the header is incomplete and must give no size instead of a
    // partial one.
    dir.write("c.png", png.substr(0, 20));
    auto size = picture_size(dir.path() / "a.png");
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->width, 256);
    EXPECT_EQ(size->height, 80);
    size = picture_size(dir.path() / "b.jpg");
    ASSERT_TRUE(size.has_value());
    // A JPEG frame header stores the height before the width, so reading them in the wrong order
    // would show here as 480 by 640.
    EXPECT_EQ(size->width, 640);
    EXPECT_EQ(size->height, 480);
    EXPECT_FALSE(picture_size(dir.path() / "c.png").has_value());
    // A file that cannot be found gives no size, just like a broken one.
    EXPECT_FALSE(picture_size(dir.path() / "missing.png").has_value());
}

}  // namespace
}  // namespace korvel
