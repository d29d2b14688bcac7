/*
 * Opens a blocking IPv4 socket to the address in a base URL and moves raw bytes over it, adding no
 * HTTP framing. The constructor connects, send pushes bytes out, and read gathers what arrives
 * until silence or end of stream, recording the latter in closed_.
 */
#include "support/raw_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <stdexcept>

namespace korvel::testing {

RawConnection::RawConnection(const std::string& base_url) {
    constexpr std::string_view kScheme = "http://";
    const auto authority = base_url.substr(kScheme.size());
    const auto colon = authority.rfind(':');
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(authority.substr(colon + 1))));
    if (inet_pton(AF_INET, authority.substr(0, colon).c_str(), &address.sin_addr) != 1) {
        throw std::invalid_argument("not an IPv4 address: " + base_url);
    }
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0 || connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        throw std::runtime_error("cannot connect to " + base_url);
    }
}

RawConnection::~RawConnection() {
    if (fd_ >= 0) close(fd_);
}

bool RawConnection::send(std::string_view bytes) {
    while (!bytes.empty()) {
        // The kernel may take just part of the bytes, hence the loop. MSG_NOSIGNAL turns a write
        // to a closed connection into an error return; SIGPIPE would by default end the whole test
        // process.
        const auto sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

std::string RawConnection::read(std::chrono::milliseconds quiet) {
    std::string received;
    for (;;) {
        pollfd waiting{fd_, POLLIN, 0};
        // The wait starts afresh after each chunk, so `quiet` limits the gap between chunks and
        // not the total time.
        if (poll(&waiting, 1, static_cast<int>(quiet.count())) <= 0) return received;
        std::array<char, 16 * 1024> chunk{};
        const auto got = recv(fd_, chunk.data(), chunk.size(), 0);
        if (got <= 0) {
            closed_ = true;
            return received;
        }
        received.append(chunk.data(), static_cast<std::size_t>(got));
    }
}

}  // namespace korvel::testing
