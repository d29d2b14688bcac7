#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "modules/presence/presence_store.h"

namespace korvel::presence {

// Whether this node has a connection of the person open.
struct SeenHere {
    std::int64_t user_id = 0;
    bool here = false;
};

// Whether a person is connected anywhere. A node alone knows it from its own sockets; nodes sharing a Redis
// each record their own and ask across all of them.
class ConnectionRegistry {
  public:
    using PeopleGone = std::function<void(const std::vector<std::int64_t>& user_ids)>;

    virtual ~ConnectionRegistry() = default;
    // Records whether this node has a connection of each person, and answers, in order, whether any live node
    // has one. May block (call it off the I/O threads).
    virtual std::vector<Online> connected_anywhere(const std::vector<SeenHere>& people) = 0;
    // How long after an `unknown` answer asking again can tell.
    virtual std::chrono::milliseconds settle_time() const = 0;
    // Called with the people another node had connected when that node is found gone without a goodbye.
    virtual void on_people_gone(PeopleGone gone) = 0;
};

class SingleNodeRegistry final : public ConnectionRegistry {
  public:
    std::vector<Online> connected_anywhere(const std::vector<SeenHere>& people) override {
        std::vector<Online> answers;
        answers.reserve(people.size());
        for (const auto& person : people) answers.push_back(person.here ? Online::yes : Online::no);
        return answers;
    }
    std::chrono::milliseconds settle_time() const override { return {}; }
    void on_people_gone(PeopleGone) override {}
};

}  // namespace korvel::presence
