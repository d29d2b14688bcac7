#include "modules/meetings/meeting_address.h"

#include <ifaddrs.h>
#include <netinet/in.h>

#include <boost/asio/ip/address.hpp>
#include <charconv>

namespace korvel::meetings {
namespace {

namespace ip = boost::asio::ip;

constexpr std::string_view kNamespacePath = "/meet";
constexpr std::string_view kScheme = "http://";

std::string url_host(std::string_view host) {
    return host.find(':') == std::string_view::npos ? std::string(host) : "[" + std::string(host) + "]";
}

std::optional<ip::address> parse_address(std::string_view text) {
    boost::system::error_code error;
    auto address = ip::make_address(std::string(text), error);
    if (error) return std::nullopt;
    return address;
}

// Whether `address` belongs to one of this machine's network interfaces.
bool is_local_interface(const ip::address& address) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (auto* entry = list; entry && !found; entry = entry->ifa_next) {
        if (!entry->ifa_addr) continue;
        if (entry->ifa_addr->sa_family == AF_INET && address.is_v4()) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
            found = ntohl(in->sin_addr.s_addr) == address.to_v4().to_uint();
        } else if (entry->ifa_addr->sa_family == AF_INET6 && address.is_v6()) {
            const auto* in = reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr);
            ip::address_v6::bytes_type bytes;
            std::copy(std::begin(in->sin6_addr.s6_addr), std::end(in->sin6_addr.s6_addr), bytes.begin());
            found = ip::address_v6(bytes) == address.to_v6();
        }
    }
    freeifaddrs(list);
    return found;
}

}  // namespace

MeetingAddress::MeetingAddress(std::optional<std::string> public_url, std::string listen_host,
                               std::uint16_t port)
    : listen_host_(std::move(listen_host)), port_(port) {
    if (public_url) public_base_ = *public_url + std::string(kNamespacePath);
}

std::string MeetingAddress::for_request(const http::Endpoint& local) const {
    if (public_base_) return *public_base_;
    return std::string(kScheme) + url_host(local.address) + ":" + std::to_string(port_) +
           std::string(kNamespacePath);
}

bool MeetingAddress::is_own(std::string_view base) const {
    if (public_base_) return base == *public_base_;
    if (!base.starts_with(kScheme) || !base.ends_with(kNamespacePath)) return false;
    auto authority = base.substr(kScheme.size(), base.size() - kScheme.size() - kNamespacePath.size());
    const auto colon = authority.rfind(':');
    if (colon == std::string_view::npos) return false;
    auto host = authority.substr(0, colon);
    const auto port_text = authority.substr(colon + 1);
    std::uint16_t port = 0;
    const auto [end, failure] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
    if (failure != std::errc() || end != port_text.data() + port_text.size() || port != port_) return false;
    if (host.starts_with('[') && host.ends_with(']')) host = host.substr(1, host.size() - 2);
    const auto address = parse_address(host);
    if (!address) return false;
    const auto listening = listen_host_ == "localhost"
                               ? std::optional(ip::address(ip::address_v4::loopback()))
                               : parse_address(listen_host_);
    if (listening && !listening->is_unspecified()) return *address == *listening;
    return is_local_interface(*address);
}

}  // namespace korvel::meetings
