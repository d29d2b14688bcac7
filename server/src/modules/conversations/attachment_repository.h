#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "modules/conversations/conversation_records.h"
#include "storage/blob_collector.h"
#include "storage/database.h"

namespace korvel::conversations {

struct NewUpload {
    std::string key{};    // what the client names the upload by when sending
    std::string token{};  // the capability in the upload address
    std::int64_t user_id = 0;
    std::int64_t conversation_id = 0;
    std::string file_name{};
    std::string content_type{};
    std::int64_t max_bytes = 0;
    std::int64_t expires_at = 0;
};

// A signed upload still waiting for its bytes.
struct PendingUpload {
    std::string key{};
    std::string content_type{};
    std::int64_t max_bytes = 0;
};

// A finished upload, ready to become an attachment.
struct FinishedUpload {
    std::string blob_key{};
    std::string content_type{};
    std::int64_t size = 0;
};

struct NewAttachment {
    std::int64_t message_id = 0;
    std::int64_t conversation_id = 0;
    std::string token{};
    std::string blob_key{};
    std::string name{};
    std::string content_type{};
    std::int64_t size = 0;
    std::optional<std::int64_t> width{};
    std::optional<std::int64_t> height{};
};

// Signed uploads and the attachments made from them.
class AttachmentRepository {
  public:
    explicit AttachmentRepository(storage::Database& db) : db_(db) {}

    void add_upload(const NewUpload& upload);
    // The upload of a token that is still unfilled and not expired at `now`.
    std::optional<PendingUpload> pending_upload(const std::string& token, std::int64_t now);
    // Records the bytes of an upload once; false when it was filled meanwhile.
    bool fill_upload(const std::string& key, const std::string& blob_key, std::int64_t size);
    // Takes a filled, unused upload of this user for this conversation, marking it used.
    std::optional<FinishedUpload> claim_upload(const std::string& key, std::int64_t user_id,
                                               std::int64_t conversation_id);
    void add_attachment(const NewAttachment& attachment);
    std::optional<AttachmentRecord> find_by_token(const std::string& token);
    // Attachments of the messages `user_id` can read, newest first, with `name_filter` in their name when
    // given.
    std::vector<AttachmentRecord> files_of(std::int64_t user_id, std::size_t limit,
                                           const std::optional<std::string>& name_filter = std::nullopt);

    // What `user_id` keeps stored: the files of their messages, and what their uploads still open at `now`
    // may bring (their size once filled, else the most they may hold).
    std::int64_t stored_bytes_of(std::int64_t user_id, std::int64_t now);
    // Forgets uploads whose address expired by `now`: an upload never sent with a message is dropped, and
    // one that was is no longer needed.
    void remove_expired_uploads(std::int64_t now);
    // The blob keys starting with `prefix` that attachments and uploads name.
    std::vector<std::string> blob_keys(std::string_view prefix);

  private:
    storage::Database& db_;
};

// Attachments and uploads keep their blobs; an upload whose address expired lets go of its own.
class AttachmentBlobs final : public storage::BlobReferences {
  public:
    explicit AttachmentBlobs(storage::Database& db) : attachments_(db) {}
    void expire(std::int64_t now_ms) override { attachments_.remove_expired_uploads(now_ms); }
    std::vector<std::string> referenced(std::string_view prefix) override {
        return attachments_.blob_keys(prefix);
    }

  private:
    AttachmentRepository attachments_;
};

// The attachments of one message, in the order they were sent.
std::vector<AttachmentRecord> attachments_of_message(storage::Connection& connection,
                                                     std::int64_t message_id);

}  // namespace korvel::conversations
