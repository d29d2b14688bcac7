#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace korvel {

// What else must follow when people stop belonging to a conversation, beyond its realtime room: modules
// installed after the conversations (the call rooms) add listeners before serving; the conversations tell
// them after the change is stored. An empty list of people means everybody: the conversation is gone.
class MembershipEndings {
  public:
    using Listener =
        std::function<void(std::int64_t conversation_id, const std::vector<std::int64_t>& user_ids)>;

    void add(Listener listener) { listeners_.push_back(std::move(listener)); }
    void tell(std::int64_t conversation_id, const std::vector<std::int64_t>& user_ids) const {
        for (const auto& listener : listeners_) listener(conversation_id, user_ids);
    }

  private:
    std::vector<Listener> listeners_;
};

}  // namespace korvel
