#pragma once

#include <stdexcept>

namespace korvel::storage {

// A database failure. Its text is for the log only: it may hold SQL and must never reach a client.
class StorageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace korvel::storage
