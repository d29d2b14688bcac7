#pragma once

#include "accounts/sessions.h"
#include "realtime/socket_server.h"
#include "util/blocking_pool.h"

namespace korvel::realtime {

// The personal room of a user: every socket that user has open, in any window.
std::string user_room(std::int64_t user_id);

// Admits to `nsp` only sockets whose connect payload carries the token of a live session (`auth.token`); each
// admitted socket joins its user's personal room.
void require_session(Namespace& nsp, accounts::SessionService& sessions, BlockingPool& pool);

}  // namespace korvel::realtime
