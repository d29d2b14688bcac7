/*
 * Wraps a libcurl easy handle: the constructor prepares it with time limits, the caller adds its
 * own options through get(), and perform runs the blocking transfer.
 */
#include "outbound/curl_handle.h"

#include <mutex>
#include <stdexcept>
#include <string>

namespace korvel::outbound {
namespace {

constexpr long kConnectTimeoutSeconds = 10;
constexpr long kTransferTimeoutSeconds = 30;

}  // namespace

CurlHandle::CurlHandle() {
    static std::once_flag initialised;
    // Global setup must happen once before any handle exists, even if several threads construct
    // one together.
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    handle_ = curl_easy_init();
    if (!handle_) throw std::runtime_error("libcurl could not start a transfer");
    // Keeps libcurl from using signals for timeouts, which is unsuitable in a multithreaded
    // process.
    curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    // Covers the whole transfer, connecting included.
    curl_easy_setopt(handle_, CURLOPT_TIMEOUT, kTransferTimeoutSeconds);
}

CurlHandle::~CurlHandle() { curl_easy_cleanup(handle_); }

// An HTTP error status still counts as CURLE_OK here, so HTTP callers must check the status
// themselves.
void CurlHandle::perform(std::string_view what) {
    const auto result = curl_easy_perform(handle_);
    if (result != CURLE_OK) {
        throw std::runtime_error("sending " + std::string(what) + " failed: " + curl_easy_strerror(result));
    }
}

}  // namespace korvel::outbound
