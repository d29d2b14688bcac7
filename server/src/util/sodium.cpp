#include "util/sodium.h"

#include <sodium.h>

#include <stdexcept>

namespace korvel::accounts {

void ensure_sodium() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}

}  // namespace korvel::accounts
