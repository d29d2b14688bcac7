/*
 * Wires the meeting parts together and hands them to the module context. One shared object owns
 * the room store, the address, the signaling and the call relays; the membership callback and the
 * HTTP routes only hold references into it. The context keeps that object, which is what keeps
 * those references valid after installation returns.
 */
#include "modules/meetings/install.h"

#include "modules/accounts/account_store.h"
#include "modules/calls/call_log.h"
#include "modules/channel/korvel_events.h"
#include "modules/conversations/conversation_store.h"
#include "modules/meetings/call_relays.h"
#include "modules/meetings/meet_room_routes.h"
#include "modules/meetings/meet_room_store.h"
#include "modules/meetings/meet_signaling.h"
#include "modules/meetings/meeting_address.h"
#include "modules/meetings/room_codes.h"

namespace korvel::meetings {
namespace {

IceSettings ice_settings(const config::Settings& settings) {
    // Values are matched to the fields by position, so a change in the field order of IceSettings
    // has to be repeated here.
    return {settings.stun_urls, settings.turn_urls, settings.turn_secret, settings.turn_ttl};
}

// Members are built in declaration order: signaling takes a reference to rooms, so rooms must stay
// above it. The calls member captures this, so the object must stay where it was built;
// make_shared constructs it in place.
struct Meetings {
    explicit Meetings(ModuleContext& context)
        : rooms(context.database),
          address(context.settings.public_url, context.settings.listen.host, context.port),
          signaling(context.meet_channel(), rooms, context.services.need<accounts::Storage>(),
                    members_of(context.services.need<conversations::ConversationStore>()),
                    context.services.need<calls::CallLog>(), context.pool, ice_settings(context.settings),
                    context.executor),
          calls(
              context.channel(), context.services.need<channel::KorvelEvents>(),
              context.services.need<conversations::ConversationStore>(),
              context.services.need<accounts::Storage>(), context.services.need<calls::CallLog>(),
              [this](std::string_view code, std::string_view base) {
                  return looks_like_room_code(code) && address.is_own(base);
              },
              context.pool, context.executor) {}

    MeetRoomStore rooms;
    const MeetingAddress address;
    MeetSignaling signaling;
    CallRelays calls;
};

}  // namespace

void install(ModuleContext& context) {
    auto meetings = std::make_shared<Meetings>(context);
    // The callback refers to signaling without owning it, and relies on the context holding the
    // object from the last step of this function.
    context.membership_endings.add(
        [&signaling = meetings->signaling](std::int64_t conversation, const std::vector<std::int64_t>& left) {
            signaling.members_left(conversation, left);
        });
    auto& conversations = context.services.need<conversations::ConversationStore>();
    add_meet_room_routes(context.router, meetings->rooms,
                         {meetings->address, members_of(conversations), conversations,
                          context.services.need<channel::KorvelEvents>(), context.channel()});
    context.keep.push_back(std::move(meetings));
}

}  // namespace korvel::meetings
