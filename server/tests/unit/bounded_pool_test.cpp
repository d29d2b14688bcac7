#include "util/bounded_pool.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>

#include "support/eventually.h"

namespace korvel {

// Work anyone may ask for is queued only while there is room, and its room comes back when it ends, even when
// it fails.
TEST(BoundedPool, QueuesOnlyWhileThereIsRoomAndFreesItWhenWorkEnds) {
    BoundedPool pool(1, 2);
    std::promise<void> gate;
    auto opened = gate.get_future().share();
    EXPECT_TRUE(pool.try_post([opened] { opened.wait(); }));
    EXPECT_TRUE(pool.try_post([] { throw std::runtime_error("the work failed"); }));
    EXPECT_FALSE(pool.try_post([] {}));

    gate.set_value();
    // Two places at once only once both earlier pieces of work, the failed one too, have given theirs back.
    EXPECT_TRUE(testing::eventually([&] { return pool.try_post([] {}) && pool.try_post([] {}); }));
    pool.join();
}

}  // namespace korvel
