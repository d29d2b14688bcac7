#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace korvel::testing {

// A plain TCP connection, for bytes no well-behaved HTTP client would send.
class RawConnection {
  public:
    explicit RawConnection(const std::string& base_url);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // False once the server has closed the connection.
    bool send(std::string_view bytes);
    // What the server sends until it closes the connection, or until nothing came for `quiet`.
    std::string read(std::chrono::milliseconds quiet = std::chrono::milliseconds(3000));
    // Whether the last read ended because the server closed the connection.
    bool closed() const { return closed_; }

  private:
    int fd_ = -1;
    bool closed_ = false;
};

}  // namespace korvel::testing
