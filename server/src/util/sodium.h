#pragma once

namespace korvel::accounts {

// Initialises libsodium once; safe to call from any thread, any number of times.
void ensure_sodium();

}  // namespace korvel::accounts
