#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace korvel::presence {

// Whether a person is connected anywhere. A node alone knows it from its own sockets; nodes sharing a Redis
// each record their own and ask across all of them.
class ConnectionRegistry {
  public:
    using PeopleGone = std::function<void(const std::vector<std::int64_t>& user_ids)>;

    virtual ~ConnectionRegistry() = default;
    // Records whether this node has a connection of the person, and answers whether any live node has one.
    // May block (call it off the I/O threads).
    virtual bool connected_anywhere(std::int64_t user_id, bool here) = 0;
    // Called with the people another node had connected when that node is found gone without a goodbye.
    virtual void on_people_gone(PeopleGone gone) = 0;
};

class SingleNodeRegistry final : public ConnectionRegistry {
  public:
    bool connected_anywhere(std::int64_t, bool here) override { return here; }
    void on_people_gone(PeopleGone) override {}
};

}  // namespace korvel::presence
