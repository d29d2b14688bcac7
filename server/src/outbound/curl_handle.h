#pragma once

#include <curl/curl.h>

#include <string_view>

namespace korvel::outbound {

// One libcurl transfer with the service's time limits; `perform` throws with libcurl's reason (which never
// holds the message or the credentials).
class CurlHandle {
  public:
    CurlHandle();
    ~CurlHandle();
    CurlHandle(const CurlHandle&) = delete;
    CurlHandle& operator=(const CurlHandle&) = delete;

    CURL* get() { return handle_; }
    void perform(std::string_view what);

  private:
    CURL* handle_;
};

}  // namespace korvel::outbound
