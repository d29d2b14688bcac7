#pragma once

#include "http/message.h"

namespace korvel::accounts {

// The small page a reset link opens: the new password twice, sent as JSON to the same address with the
// link's token (taken from the address's fragment).
http::Response reset_page_response();

}  // namespace korvel::accounts
