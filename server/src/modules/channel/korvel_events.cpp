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
    nsp_.emit({conversation_room(conversation_id)}, event, arguments_of(std::move(payload)), except);
}

void KorvelEvents::to_users(const std::vector<std::int64_t>& user_ids, std::string_view event, Json payload) {
    if (user_ids.empty()) return;
    std::vector<std::string> rooms;
    rooms.reserve(user_ids.size());
    for (const auto id : user_ids) rooms.push_back(user_room(id));
    nsp_.emit(rooms, event, arguments_of(std::move(payload)));
}

void KorvelEvents::to_everyone(std::string_view event, Json payload) {
    nsp_.emit({}, event, arguments_of(std::move(payload)));
}

}  // namespace korvel::channel
