#pragma once

#include "http/router.h"
#include "modules/presence/presence_broadcast.h"
#include "modules/presence/presence_store.h"

namespace korvel::presence {

// POST /api/korvel/presence: the user's chosen presence and status line, told to everyone.
void add_presence_routes(http::Router& router, PresenceStore& store, PresenceBroadcast& broadcast);

}  // namespace korvel::presence
