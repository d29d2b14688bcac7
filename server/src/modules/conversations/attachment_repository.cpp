/*
 * Stores files from the announced upload to the attachment of a message. An uploads row moves one
 * way: add_upload opens it, pending_upload finds it by token until it expires, fill_upload gives
 * it a blob key and size, and claim_upload marks it used. add_attachment writes a separate row,
 * which the attachment lookups read. The conditions for filling and claiming sit inside the UPDATE
 * statements, so each takes effect at most once per upload.
 */
#include "modules/conversations/attachment_repository.h"

#include "util/clock.h"

namespace korvel::conversations {

using storage::Connection;
using storage::Statement;

namespace {

// Ends after the table's alias so that each query can append its own joins and conditions.
// attachment_of reads these columns by position, so the two must change together.
constexpr const char* kAttachmentColumns =
    "SELECT a.id, a.message_id, a.conversation_id, a.token, a.blob_key, a.name, a.content_type, a.size,"
    " a.width, a.height, a.created_at FROM attachments a";

AttachmentRecord attachment_of(const Statement& row) {
    return {row.int64_at(0),          row.int64_at(1),          row.int64_at(2), row.text_at(3),
            row.text_at(4),           row.text_at(5),           row.text_at(6),  row.int64_at(7),
            row.optional_int64_at(8), row.optional_int64_at(9), row.int64_at(10)};
}

}  // namespace

std::vector<AttachmentRecord> attachments_of_message(Connection& connection, std::int64_t message_id) {
    return connection.prepare(std::string(kAttachmentColumns) + " WHERE a.message_id = ? ORDER BY a.id")
        .bind(1, message_id)
        .rows(attachment_of);
}

void AttachmentRepository::add_upload(const NewUpload& upload) {
    db_.write([&](Connection& connection) {
        connection
            .prepare(
                "INSERT INTO uploads (upload_key, token, user_id, conversation_id, file_name, content_type,"
                " max_bytes, expires_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
            .bind_all(upload.key, upload.token, upload.user_id, upload.conversation_id, upload.file_name,
                      upload.content_type, upload.max_bytes, upload.expires_at)
            .run();
    });
}

std::optional<PendingUpload> AttachmentRepository::pending_upload(const std::string& token,
                                                                  std::int64_t now) {
    return db_.read([&](Connection& connection) -> std::optional<PendingUpload> {
        // Expiry is strict: with expires_at 1,000 the upload is found at 999 but not at 1,000, the
        // moment from which remove_expired_uploads deletes it.
        auto query = connection.prepare(
            "SELECT upload_key, content_type, max_bytes FROM uploads"
            " WHERE token = ? AND blob_key IS NULL AND expires_at > ?");
        if (!query.bind_all(token, now).step()) return std::nullopt;
        return PendingUpload{query.text_at(0), query.text_at(1), query.int64_at(2)};
    });
}

// Returns false for an unknown key or an upload already filled, whose first blob key then stays.
// Expiry is not tested here.
bool AttachmentRepository::fill_upload(const std::string& key, const std::string& blob_key,
                                       std::int64_t size) {
    return db_.write([&](Connection& connection) {
        auto update = connection.prepare(
            "UPDATE uploads SET blob_key = ?, size = ? WHERE upload_key = ? AND blob_key IS NULL"
            " RETURNING upload_key");
        const bool filled = update.bind_all(blob_key, size, key).step();
        update.run();
        return filled;
    });
}

// Hands an upload out once: a second claim finds it used and gets nothing, as does a claim by
// another user, for another conversation or before the upload has a blob key.
std::optional<FinishedUpload> AttachmentRepository::claim_upload(const std::string& key, std::int64_t user_id,
                                                                 std::int64_t conversation_id) {
    return db_.write([&](Connection& connection) -> std::optional<FinishedUpload> {
        auto claim = connection.prepare(
            "UPDATE uploads SET used = TRUE WHERE upload_key = ? AND user_id = ? AND conversation_id = ?"
            " AND blob_key IS NOT NULL AND used = FALSE RETURNING blob_key, content_type, size");
        if (!claim.bind_all(key, user_id, conversation_id).step()) return std::nullopt;
        FinishedUpload upload{claim.text_at(0), claim.text_at(1), claim.int64_at(2)};
        claim.run();
        return upload;
    });
}

void AttachmentRepository::add_attachment(const NewAttachment& attachment) {
    db_.write([&](Connection& connection) {
        connection
            .prepare(
                "INSERT INTO attachments (message_id, conversation_id, token, blob_key, name, content_type, "
                "size,"
                " width, height, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .bind_all(attachment.message_id, attachment.conversation_id, attachment.token,
                      attachment.blob_key, attachment.name, attachment.content_type, attachment.size,
                      attachment.width, attachment.height, now_ms())
            .run();
    });
}

// The message is joined so that an attachment is no longer found by its token once its message is
// marked deleted, even while its own row remains.
std::optional<AttachmentRecord> AttachmentRepository::find_by_token(const std::string& token) {
    return db_.read([&](Connection& connection) -> std::optional<AttachmentRecord> {
        auto query = connection.prepare(std::string(kAttachmentColumns) +
                                        " JOIN messages m ON m.id = a.message_id"
                                        " WHERE a.token = ? AND m.deleted_at IS NULL");
        if (!query.bind(1, token).step()) return std::nullopt;
        return attachment_of(query);
    });
}

// `name_filter` is a complete LIKE pattern. Only the stored name is lowered here, so the caller
// passes the pattern in lower case, with its own % wildcards and a backslash before a literal % or
// _. Without wildcards it matches whole names only.
std::vector<AttachmentRecord> AttachmentRepository::files_of(std::int64_t user_id, std::size_t limit,
                                                             const std::optional<std::string>& name_filter) {
    return db_.read([&](Connection& connection) {
        std::string sql = std::string(kAttachmentColumns) +
                          " JOIN messages m ON m.id = a.message_id"
                          " JOIN conversation_members cm ON cm.conversation_id = a.conversation_id"
                          " WHERE cm.user_id = ? AND m.deleted_at IS NULL";
        if (name_filter) sql += " AND LOWER(a.name) LIKE ? ESCAPE '\\'";
        sql += " ORDER BY a.id DESC LIMIT ?";
        auto query = connection.prepare(sql);
        // The limit is placeholder 3 with a filter and 2 without one, hence the running index.
        int index = 1;
        query.bind(index++, user_id);
        if (name_filter) query.bind(index++, *name_filter);
        return query.bind(index, static_cast<std::int64_t>(limit)).rows(attachment_of);
    });
}

// Adds what the user has sent to what their open uploads may still take. Attachments of 700 and
// 300, a filled upload of 120 and an unfilled one with max_bytes 500 give 1,620. Used uploads are
// left out, as they would count again beside their attachments. Attachments of messages marked
// deleted still count. Both sums give one row even with nothing to add, so the steps need no
// check.
std::int64_t AttachmentRepository::stored_bytes_of(std::int64_t user_id, std::int64_t now) {
    return db_.read([&](Connection& connection) {
        auto sent = connection.prepare(
            "SELECT COALESCE(SUM(a.size), 0) FROM attachments a JOIN messages m ON m.id = a.message_id"
            " WHERE m.author_id = ?");
        sent.bind(1, user_id).step();
        auto open = connection.prepare(
            "SELECT COALESCE(SUM(COALESCE(size, max_bytes)), 0) FROM uploads"
            " WHERE user_id = ? AND used = FALSE AND expires_at > ?");
        open.bind_all(user_id, now).step();
        return sent.int64_at(0) + open.int64_at(0);
    });
}

// Used uploads go too; attachments carry their own copy of the blob key.
void AttachmentRepository::remove_expired_uploads(std::int64_t now) {
    db_.write([&](Connection& connection) {
        connection.prepare("DELETE FROM uploads WHERE expires_at <= ?").bind(1, now).run();
    });
}

std::vector<std::string> AttachmentRepository::blob_keys(std::string_view prefix) {
    // Keys are lower-case hex: every key with the prefix sorts below the prefix followed by "g".
    const std::string from(prefix);
    // For the prefix "a3" the range runs from "a3" up to "a3g", which takes in "a3ff" and leaves
    // out "a4". UNION returns a key found in both tables once, and uploads without a blob key fail
    // the comparison.
    const std::string to = from + "g";
    return db_.read([&](Connection& connection) {
        return connection
            .prepare(
                "SELECT blob_key FROM attachments WHERE blob_key >= ? AND blob_key < ?"
                " UNION SELECT blob_key FROM uploads WHERE blob_key >= ? AND blob_key < ?")
            .bind_all(from, to, from, to)
            .text_column();
    });
}

}  // namespace korvel::conversations
