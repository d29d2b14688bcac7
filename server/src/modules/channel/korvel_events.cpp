#include "modules/channel/korvel_events.h"

namespace korvel::channel {
namespace {

Json arguments_of(Json payload) {
    if (payload.is_null()) return Json::array();
    return Json::array({std::move(payload)});
}

}  // namespace

std::string user_room(std::int64_t user_id) { return "user:" + std::to_string(user_id); }

std::string conversation_room(std::int64_t conversation_id) {
    return "conv:" + std::to_string(conversation_id);
}

void KorvelEvents::to_conversation(std::int64_t conversation_id, std::string_view event, Json payload,
                                   const realtime::Socket* except) {
    emit({conversation_room(conversation_id)}, event, std::move(payload), except);
}

void KorvelEvents::to_users(const std::vector<std::int64_t>& user_ids, std::string_view event, Json payload) {
    if (user_ids.empty()) return;
    std::vector<std::string> rooms;
    rooms.reserve(user_ids.size());
    for (const auto id : user_ids) rooms.push_back(user_room(id));
    emit(std::move(rooms), event, std::move(payload));
}

void KorvelEvents::to_everyone(std::string_view event, Json payload) { emit({}, event, std::move(payload)); }

// `except` is read only as the send is made: at once or when the caller's own transaction commits, on this
// thread, before the caller lets its socket go.
void KorvelEvents::emit(std::vector<std::string> rooms, std::string_view event, Json payload,
                        const realtime::Socket* except) {
    database_.after_commit([this, rooms = std::move(rooms), event = std::string(event),
                            args = arguments_of(std::move(payload)),
                            except]() mutable { nsp_.emit(rooms, event, std::move(args), except); });
}

}  // namespace korvel::channel
