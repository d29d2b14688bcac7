#pragma once

#include <cstddef>

#include "storage/blob_store.h"
#include "storage/database.h"

namespace korvel::seed {

// Fills the demo conversations with a few hundred messages of the last days (replies, reactions, a pinned
// notice, animated emoji and a shared picture), once: nothing is added when there are messages already.
// Answers how many messages it added.
std::size_t seed_demo_messages(storage::Database& db, storage::BlobStore& blobs);

}  // namespace korvel::seed
