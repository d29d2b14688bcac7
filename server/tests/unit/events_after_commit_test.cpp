/*
 * Checks when events raised during a database write leave for the sockets: after the outermost
 * commit, in the order they were raised, and not at all when the change is rolled back. A
 * recording broker stands in for the one that would reach other nodes and notes each envelope it
 * is handed. The tests raise events inside and outside write scopes, then compare what the broker
 * noted and which membership endings were told.
 */
#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include "modules/accounts/sql_account_store.h"
#include "modules/channel/korvel_events.h"
#include "modules/conversations/conversation_events.h"
#include "realtime/broker/broker.h"
#include "realtime/socket_server.h"
#include "support/new_person.h"
#include "support/test_database.h"

namespace korvel {
namespace {

using realtime::EnvelopeKind;
using storage::Connection;

// What left for the sockets, and whether another connection could read the person the test wrote by then.
struct Sent {
    EnvelopeKind kind;
    std::string event;  // or, for a move, the room joined or left
    bool person_readable;
};

// Takes what would go to every node and asks, from a thread of its own, whether the change is readable yet.
class RecordingBroker final : public realtime::Broker {
  public:
    // Keeps references only, so the list and the store must outlive the broker; the fixture
    // declares both before the server that owns it.
    RecordingBroker(std::vector<Sent>& sent, accounts::SqlAccountStore& accounts)
        : sent_(sent), accounts_(accounts) {}
    // The delivery callback is dropped, so nothing published comes back to a socket.
    void start(realtime::Delivery) override {}
    void publish(realtime::Envelope envelope) override {
        // A lookup on the publishing thread could read the open transaction's own uncommitted row.
        // A forced new thread avoids that, and get() waits for it, so the answer describes the
        // moment of publishing.
        const bool readable = std::async(std::launch::async, [this] {
                                  return accounts_.find_user_id("ana@x.test").has_value();
                              }).get();
        // An emit is noted by its event name, a join or leave by its room, such as "conv:7".
        sent_.push_back(
            {envelope.kind, envelope.kind == EnvelopeKind::Emit ? envelope.event : envelope.room, readable});
    }

  private:
    std::vector<Sent>& sent_;
    accounts::SqlAccountStore& accounts_;
};

class EventsAfterCommit : public ::testing::Test {
  protected:
    void write_person() { accounts_.create_user(testing::new_person("ana@x.test")); }

    testing::TestDatabase db_;
    accounts::SqlAccountStore accounts_{*db_};
    std::vector<Sent> sent_;
    realtime::SocketServer server_{{}, std::make_unique<RecordingBroker>(sent_, accounts_)};
    channel::KorvelEvents events_{server_.of("/"), *db_};
    MembershipEndings endings_;
    conversations::ConversationEvents conversation_events_{events_, server_.of("/"), endings_};
};

TEST_F(EventsAfterCommit, ARolledBackChangeSendsNothing) {
    std::vector<std::int64_t> told;
    endings_.add([&told](std::int64_t conversation, const std::vector<std::int64_t>&) {
        told.push_back(conversation);
    });
    // The exception must come out of write unchanged in type, after the row, the event and both
    // moves have been given up.
    EXPECT_THROW((*db_).write([&](Connection&) {
        write_person();
        events_.to_users({1}, "korvel:channels", nullptr);
        conversation_events_.join({1}, 7);
        conversation_events_.leave({2}, 7);
        throw std::runtime_error("refused at the end");
    }),
                 std::runtime_error);
    EXPECT_TRUE(sent_.empty());
    // The leave would have told the endings about conversation 7, so they wait for the commit as
    // the envelopes do.
    EXPECT_TRUE(told.empty());
    EXPECT_FALSE(accounts_.find_user_id("ana@x.test"));
}

TEST_F(EventsAfterCommit, ACommittedChangeSendsOnceWhenItCanBeRead) {
    (*db_).write([&](Connection&) {
        write_person();
        events_.to_users({1}, "korvel:channels", nullptr);
        EXPECT_TRUE(sent_.empty()) << "not before the commit";
    });
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].event, "korvel:channels");
    // Sending too early would make this false even if the count and the name were right.
    EXPECT_TRUE(sent_[0].person_readable);
}

TEST_F(EventsAfterCommit, NestedWritesSendOnceAfterTheOutermostCommitInTheOrderSent) {
    std::vector<std::int64_t> told;
    endings_.add([&told](std::int64_t conversation, const std::vector<std::int64_t>&) {
        told.push_back(conversation);
    });
    (*db_).write([&](Connection&) {
        (*db_).write([&](Connection&) {
            conversation_events_.join({1}, 7);
            conversation_events_.to_room(7, "korvel:message", {{"id", "1"}});
        });
        (*db_).read([&](Connection&) { conversation_events_.leave({2}, 7); });
        // The leave just above was raised in a read scope, and it is held back too because that
        // scope lies inside the write.
        EXPECT_TRUE(sent_.empty()) << "an inner scope does not commit";
        EXPECT_TRUE(told.empty());
        // Written after all the events were raised, so the person can be readable for each of them
        // only if they waited for the outermost commit.
        write_person();
    });
    ASSERT_EQ(sent_.size(), 3u);
    EXPECT_EQ(sent_[0].kind, EnvelopeKind::Join);
    EXPECT_EQ(sent_[0].event, "conv:7");
    EXPECT_EQ(sent_[1].kind, EnvelopeKind::Emit);
    EXPECT_EQ(sent_[1].event, "korvel:message");
    EXPECT_EQ(sent_[2].kind, EnvelopeKind::Leave);
    for (const auto& sent : sent_) EXPECT_TRUE(sent.person_readable);
    // Told once: the leave ends a membership, while the join and the message do not.
    EXPECT_EQ(told, std::vector<std::int64_t>{7});
}

TEST_F(EventsAfterCommit, WithoutATransactionItSendsAtOnce) {
    events_.to_everyone("korvel:presence", {{"userId", "1"}});
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].event, "korvel:presence");
    conversation_events_.close_room(7);
    ASSERT_EQ(sent_.size(), 2u);
    // Closing a room reaches the broker as a leave, and with no transaction open it is there as
    // soon as the call returns.
    EXPECT_EQ(sent_[1].kind, EnvelopeKind::Leave);
}

}  // namespace
}  // namespace korvel
