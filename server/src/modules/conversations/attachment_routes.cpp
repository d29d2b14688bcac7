/*
 * Covers the life of an attachment over HTTP: a member signs an upload, the bytes are sent to the
 * address they were given, and the finished file is later fetched by a token of its own. Signing
 * fixes the size and type, and the upload is held to both before its bytes become a blob. Upload
 * and download carry no session, so the token in the path is what admits them, and both handlers
 * check its shape before looking it up.
 */
#include "modules/conversations/attachment_routes.h"

#include <filesystem>

#include "http/file_response.h"
#include "http/pool_handlers.h"
#include "modules/conversations/capability_tokens.h"
#include "modules/conversations/conversation_texts.h"
#include "modules/conversations/guards.h"
#include "modules/conversations/route_support.h"
#include "util/clock.h"
#include "util/text.h"

namespace korvel::conversations {
namespace {

using http::RequestContext;
using http::Response;

// Applies to the whole "type/subtype" once its parameters are cut off; a longer one is stored as
// plain bytes, not shortened.
constexpr std::size_t kMaxContentTypeBytes = 127;
// The query returns the newest first, so a person who can reach more files than this gets the
// latest 500.
constexpr std::size_t kMaxFilesListed = 500;
constexpr std::string_view kUploadPath = "/api/korvel/uploads/";
constexpr std::string_view kOctetStream = "application/octet-stream";

// Accepts exactly what random_token produces: 64 lower-case hex digits. Upper-case hex fails too,
// so malformed input is turned away before it costs a database lookup.
bool is_token(std::string_view token) {
    if (token.size() != 64) return false;
    for (const char c : token)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// A media type as "type/subtype", lower-cased; anything else is stored as plain bytes.
std::string media_type(std::string_view value) {
    // Parameters go first: "Text/HTML; charset=utf-8" becomes "text/html". Without a ';' find
    // gives npos and substr keeps the whole value.
    const auto media = text::ascii_lower(text::trim(value.substr(0, value.find(';'))));
    const auto slash = media.find('/');
    // Both sides of the slash must hold something: "/png" has its slash at 0, and "image/" has
    // nothing after it.
    if (media.empty() || media.size() > kMaxContentTypeBytes || slash == std::string::npos || slash == 0 ||
        slash + 1 == media.size())
        return std::string(kOctetStream);
    // One character outside this set, such as a space, a quote or a line break, turns the whole
    // type into plain bytes instead of being dropped from it.
    for (const char c : media) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '.' ||
                             c == '+' || c == '-' || c == '_';
        if (!allowed) return std::string(kOctetStream);
    }
    return media;
}

// Only passive media open in place; anything else (a page, a script) is always a download, and nothing
// served here may run as a page of this origin.
bool opens_in_place(const std::string& content_type) {
    // SVG can carry script, so it has to be ruled out before the "image/" prefix below would let
    // it through.
    if (content_type == "image/svg+xml") return false;
    return content_type.starts_with("image/") || content_type.starts_with("audio/") ||
           content_type.starts_with("video/") || content_type == "application/pdf";
}

// Works on bytes, not characters: "é" is C3 A9 in UTF-8 and becomes "%C3%A9".
std::string percent_encoded(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
            c == '-' || c == '_') {
            encoded.push_back(static_cast<char>(c));
        } else {
            encoded += '%';
            // The byte is unsigned, so both halves stay within 0 to 15; a signed char above 0x7F
            // would give a negative index.
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return encoded;
}

// Sends the name twice: an ASCII fallback, and the exact name in filename* for clients that read
// it. In the fallback, quotes, backslashes, control and non-ASCII bytes become '_', so a name
// cannot end the quoted string or start another header. "é.png" turns into "__.png", one mark per
// byte.
std::string content_disposition(bool inline_view, const std::string& name) {
    std::string fallback;
    for (const unsigned char c : name)
        fallback.push_back(c < 0x20 || c >= 0x7f || c == '"' || c == '\\' ? '_' : static_cast<char>(c));
    return std::string(inline_view ? "inline" : "attachment") + "; filename=\"" + fallback +
           "\"; filename*=UTF-8''" + percent_encoded(name);
}

// The type is normalised here with media_type, which lets receive_upload compare it with the sent
// one by plain equality.
struct SignBody {
    std::string file_name;
    std::string content_type;
    std::optional<std::int64_t> size;  // as declared; the upload is then held to it

    static SignBody read(http::BodyReader& body, const Json& json) {
        SignBody sign{file_name_kept(body.optional_text("filename").value_or("")),
                      media_type(body.optional_text("contentType").value_or(std::string(kOctetStream))),
                      std::nullopt};
        // A size that is missing or not an integer counts as undeclared, and the upload is then
        // held to the server's limit.
        if (json.is_object() && json.contains("size") && json["size"].is_number_integer())
            sign.size = json["size"].get<std::int64_t>();
        // A negative size would pass the limit check in sign and lower the quota sum.
        if (sign.size && *sign.size < 0) body.fail(std::string(texts::kUploadTooLarge));
        return sign;
    }
};

// Answers with the key that names the upload when sending and the address that takes its bytes.
// The two are separate random tokens, so knowing the key does not give the address. A file that is
// too large still gets status 200, with `maxBytes` but neither key nor address.
Response sign(ConversationServices& services, const RequestContext& context, std::int64_t conversation_id,
              const SignBody& body) {
    const auto max_bytes = services.limits.max_bytes;
    Json answer = {{"maxBytes", max_bytes}};
    // Too large: the client reads `maxBytes` and tells the person, so no address is handed out.
    if (body.size.value_or(0) > max_bytes) return http::json_response(200, answer);
    // One clock reading serves both the expiry and the quota query. The ttl is scaled by 1000 to
    // milliseconds: 60 seconds adds 60000.
    const auto now = now_ms();
    NewUpload upload{.key = random_token(),
                     .token = random_token(),
                     .user_id = context.user->id,
                     .conversation_id = conversation_id,
                     .file_name = body.file_name,
                     .content_type = body.content_type,
                     .max_bytes = body.size.value_or(max_bytes),
                     .expires_at = now + services.limits.upload_ttl.count() * 1000};
    // One transaction: two uploads signed at once cannot both take the last of the quota.
    const bool within_quota = services.database.write([&](storage::Connection&) {
        // Open uploads count towards the sum too, so the row added below reserves its share at
        // once. Reaching the limit exactly is allowed: with 90 stored of 100, an upload of 10
        // passes and one of 11 does not.
        const auto stored = services.attachments.stored_bytes_of(upload.user_id, now);
        if (stored + upload.max_bytes > services.limits.max_stored_bytes_per_person) return false;
        services.attachments.add_upload(upload);
        return true;
    });
    if (!within_quota) return http::error_response(413, texts::kStorageFull);
    answer["key"] = upload.key;
    answer["uploadUrl"] =
        services.address.links_for(context.request.local).base + std::string(kUploadPath) + upload.token;
    return http::json_response(200, answer);
}

// Nothing is stored until the token, the size and the type have passed. A request without a
// Content-Type counts as plain bytes, which matches an upload signed without a type.
Response receive_upload(ConversationServices& services, const RequestContext& context) {
    const auto token = context.params.at("token");
    if (!is_token(token)) return http::error_response(403, texts::kUploadInvalid);
    auto pending = services.attachments.pending_upload(token, now_ms());
    if (!pending) return http::error_response(403, texts::kUploadInvalid);
    const auto& spooled = context.request.spooled;
    if (!spooled) return http::error_response(400, texts::kUploadInvalid);
    // The route's own body limit is the server-wide maximum; this is the size signed for this
    // upload, which may be smaller. Fewer bytes than declared are accepted.
    if (static_cast<std::int64_t>(spooled->size()) > pending->max_bytes)
        return http::error_response(413, texts::kUploadTooLarge);
    const auto sent_type = media_type(context.request.header("Content-Type").value_or(kOctetStream));
    if (sent_type != pending->content_type) return http::error_response(400, texts::kUploadInvalid);
    const auto blob_key = services.blobs.put_file(spooled->file());
    // Two requests to one address can both have found it open above; just one fills it and the
    // other is refused. The blob is stored first, so a filled upload names bytes that exist.
    if (!services.attachments.fill_upload(pending->key, blob_key, static_cast<std::int64_t>(spooled->size())))
        return http::error_response(403, texts::kUploadInvalid);
    return http::json_response(200, {{"key", pending->key}});
}

// A malformed token, an unknown one and a lost blob all give the same 404.
Response download(ConversationServices& services, const RequestContext& context) {
    const auto token = context.params.at("token");
    if (!is_token(token)) return http::error_response(404, texts::kFileNotFound);
    auto attachment = services.attachments.find_by_token(token);
    if (!attachment) return http::error_response(404, texts::kFileNotFound);
    auto blob = services.blobs.find(attachment->blob_key);
    if (!blob) return http::error_response(404, texts::kFileNotFound);
    // Only the presence of the parameter counts, so "download=0" asks for a download as well.
    const bool as_download = query_value(context, "download").has_value();
    auto response = http::file_response(blob->file, blob->size, attachment->content_type,
                                        context.request.header("Range"));
    response.set_header(
        "Content-Disposition",
        content_disposition(!as_download && opens_in_place(attachment->content_type), attachment->name));
    // Keeps the browser to the declared type, so bytes sent as an image are not guessed to be a
    // page.
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("Content-Security-Policy", "sandbox; default-src 'none'");
    // A browser may reuse its copy for a day without asking again; "private" keeps shared caches
    // from holding the file.
    response.set_header("Cache-Control", "private, max-age=86400");
    return response;
}

}  // namespace

// The handlers keep a reference to `services`, which must therefore outlive the router.
void add_attachment_routes(http::Router& router, ConversationServices& services) {
    router.add({"POST", "/api/korvel/channels/{id:int}/attachments/sign",
                http::Access::signed_in().guarded(conversation_member(services, "id")),
                http::on_pool_with<SignBody>([&services](RequestContext& context, const SignBody& body) {
                    return sign(services, context, context.id("id"), body);
                })});
    // The capability in the address stands for the session, which the upload does not carry; a spent or
    // unknown address is refused before any of the file is read.
    auto upload_open = [&services](const http::PathParams& params) {
        // receive_upload repeats this lookup, since the upload can expire or be filled while the
        // bytes arrive.
        const auto& token = params.at("token");
        return is_token(token) && services.attachments.pending_upload(token, now_ms()).has_value();
    };
    // The spooled body kind is what provides the file receive_upload reads; without one it answers
    // 400.
    router.add(
        {"PUT", std::string(kUploadPath) + "{token}",
         http::Access::by_address(upload_open, std::string(texts::kUploadInvalid)),
         http::on_pool([&services](RequestContext& context) { return receive_upload(services, context); }),
         static_cast<std::size_t>(services.limits.max_bytes), http::BodyKind::spooled});
    router.add({"GET", "/api/korvel/attachments/{token}", http::Access::anyone(),
                http::on_pool([&services](RequestContext& context) { return download(services, context); })});
    router.add({"GET", "/api/korvel/files", http::Access::signed_in(),
                http::on_pool([&services](RequestContext& context) {
                    const auto links = services.address.links_for(context.request.local);
                    auto list = Json::array();
                    for (const auto& file : services.attachments.files_of(context.user->id, kMaxFilesListed))
                        list.push_back(file_entry_json(file, links));
                    return http::json_response(200, list);
                })});
}

}  // namespace korvel::conversations
