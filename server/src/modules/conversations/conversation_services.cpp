/*
 * Works out the base address for file links, the label a viewer sees on a conversation, and the
 * recording of activities. A configured public URL wins over any address derived from a request or
 * the listening host.
 */
#include "modules/conversations/conversation_services.h"

#include <spdlog/spdlog.h>

#include "modules/accounts/user_json.h"

namespace korvel::conversations {
namespace {

// A colon marks an IPv6 address, which needs brackets before a port can follow: "::1" becomes
// "[::1]".
std::string url_host(std::string_view host) {
    return host.find(':') == std::string_view::npos ? std::string(host) : "[" + std::string(host) + "]";
}

}  // namespace

ServiceAddress::ServiceAddress(std::optional<std::string> public_url, std::string listen_host,
                               std::uint16_t port)
    : public_url_(std::move(public_url)), listen_host_(std::move(listen_host)), port_(port) {}

FileLinks ServiceAddress::links_for(const http::Endpoint& local) const {
    if (public_url_) return {*public_url_};
    return {"http://" + url_host(local.address) + ":" + std::to_string(port_)};
}

FileLinks ServiceAddress::links() const {
    if (public_url_) return {*public_url_};
    // A wildcard address means listening on every interface and is no destination for a link, so
    // loopback stands in.
    const bool everywhere = listen_host_ == "0.0.0.0" || listen_host_ == "::" || listen_host_.empty();
    return {"http://" + url_host(everywhere ? "127.0.0.1" : listen_host_) + ":" + std::to_string(port_)};
}

ConversationLabel ConversationServices::label_for(std::int64_t conversation_id, std::int64_t viewer_id) {
    auto info = conversations.find(conversation_id);
    if (!info) return {};
    ConversationLabel label{info->name, std::string(type_name(info->type))};
    if (info->type != ConversationType::Dm) return label;
    std::optional<std::int64_t> other;
    // Picks whoever is not the viewer, in either order. For viewer 3, {3, 8} takes 3 and then
    // replaces it with 8; personal notes {3} keep 3.
    for (const auto id : members.member_ids(conversation_id))
        if (id != viewer_id || !other) other = id;
    if (other) label.name = accounts::display_name(accounts, *other).value_or("");
    return label;
}

void ConversationServices::tell(const activity::NewActivity& activity_record) {
    if (!activity) return;
    try {
        activity->record(activity_record);
    } catch (const std::exception& failure) {
        // The message is already stored and sent; a lost notice must not turn that into a failure.
        spdlog::warn("activity not recorded: {}", failure.what());
    }
}

}  // namespace korvel::conversations
