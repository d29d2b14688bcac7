/*
 * Registers two signed-in search routes, one for messages and one for files by name. Both refuse
 * unreadable text with 400 first, then treat a missing, too short or too long query as a search
 * with no results, answered with 200. Message hits come from the search service and are labelled
 * per conversation; files are looked up with a LIKE pattern.
 */
#include "modules/conversations/search_routes.h"

#include "http/pool_handlers.h"
#include "http/query.h"
#include "modules/conversations/conversation_texts.h"
#include "modules/conversations/route_support.h"
#include "util/text.h"

namespace korvel::conversations {
namespace {

using http::RequestContext;
using http::Response;

// Query lengths are counted in bytes, not characters: a lone "é" takes two bytes in UTF-8 and
// reaches the minimum.
constexpr std::size_t kDefaultHits = 30;
constexpr std::size_t kMaxHits = 100;
constexpr std::size_t kMaxQueryBytes = 200;
constexpr std::size_t kMinQueryBytes = 2;
constexpr std::size_t kFilesFound = 20;

// A query no text can hold (a NUL byte, broken UTF-8) is the caller's mistake, not a search for nothing.
std::optional<http::Response> refuse_unreadable_query(const RequestContext& context) {
    auto query = query_value(context, "q");
    if (query && !text::is_storable_text(*query)) return http::error_response(400, texts::kUnreadableQuery);
    return std::nullopt;
}

// The trimmed query; none when it is too short or too long to search for.
std::optional<std::string> search_text(const RequestContext& context) {
    auto query = query_value(context, "q");
    if (!query) return std::nullopt;
    // Trimming comes before measuring, so " a " counts as one byte and is not searched.
    std::string text(text::trim(*query));
    if (text.size() < kMinQueryBytes || text.size() > kMaxQueryBytes) return std::nullopt;
    return text;
}

// `text` as a LIKE pattern that matches it anywhere, its wildcards taken literally.
std::string contains_pattern(const std::string& text) {
    // For "50%_A" the result is "%50\%\_a%": the outer signs match anything around it and the
    // inner ones are literal. This relies on the query using backslash as its LIKE escape.
    std::string pattern = "%";
    for (const char c : text::ascii_lower(text)) {
        if (c == '%' || c == '_' || c == '\\') pattern.push_back('\\');
        pattern.push_back(c);
    }
    return pattern + "%";
}

}  // namespace

// The handlers keep a reference to services, which must outlive the router's use of them.
void add_search_routes(http::Router& router, ConversationServices& services) {
    router.add({"GET", "/api/korvel/messages/search", http::Access::signed_in(),
                http::on_pool([&services](RequestContext& context) {
                    if (auto refusal = refuse_unreadable_query(context)) return *refusal;
                    // The limit is checked before the text, so a bad limit gives 400 even when the
                    // query is too short.
                    const auto limit = http::read_limit(context.request.query(), kDefaultHits, kMaxHits);
                    if (limit.error) return http::error_response(400, *limit.error);
                    auto list = Json::array();
                    auto text = search_text(context);
                    if (!text) return http::json_response(200, list);
                    const auto user_id = context.user->id;
                    // The label is resolved for the asking user, as a conversation's name depends
                    // on who sees it.
                    for (const auto& hit : services.search->search(user_id, *text, limit.value))
                        list.push_back(hit_json(hit, services.label_for(hit.conversation_id, user_id)));
                    return http::json_response(200, list);
                })});
    router.add({"GET", "/api/korvel/search", http::Access::signed_in(),
                http::on_pool([&services](RequestContext& context) {
                    if (auto refusal = refuse_unreadable_query(context)) return *refusal;
                    // Both arrays exist from the start, so the answer has the same shape when
                    // nothing is searched or found.
                    Json answer = {{"files", Json::array()}, {"tasks", Json::array()}};
                    auto text = search_text(context);
                    if (!text) return http::json_response(200, answer);
                    // The user's id is passed along with the pattern, and this route has a fixed
                    // cap instead of a limit parameter.
                    for (const auto& file : services.attachments.files_of(context.user->id, kFilesFound,
                                                                          contains_pattern(*text))) {
                        answer["files"].push_back({{"id", id_text(file.id)},
                                                   {"name", file.name},
                                                   {"channelId", id_text(file.conversation_id)}});
                    }
                    return http::json_response(200, answer);
                })});
}

}  // namespace korvel::conversations
