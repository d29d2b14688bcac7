/*
 * Posts a text message as JSON to a configured HTTP endpoint and treats any answer outside 200 to
 * 299 as a failure. The subject is not sent.
 */
#include "outbound/webhook_sender.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "outbound/curl_handle.h"

namespace korvel::outbound {
namespace {

// Reports the whole block as consumed; a smaller count would make libcurl abort, and without a
// callback the answer would go to standard output.
std::size_t discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

}  // namespace

void WebhookSender::send(const Message& message) {
    CurlHandle curl;
    const auto body =
        nlohmann::json{{"channel", channel_name(message.channel)}, {"to", message.to}, {"text", message.text}}
            .dump();
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    const auto authorization = "Authorization: Bearer " + token_;
    if (!token_.empty()) headers = curl_slist_append(headers, authorization.c_str());
    // Owns the list from here on, so it is freed even when perform throws.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> header_list(headers, &curl_slist_free_all);
    auto* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, header_list.get());
    // libcurl does not copy this buffer, so body must stay alive and unchanged until perform
    // returns.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &discard);
    // Limits the configured URL to these two schemes.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.perform("a text message");
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    // Redirects are not followed by default, so a 302 also ends up here as a failure.
    if (status < 200 || status > 299) {
        throw std::runtime_error("the text message provider answered " + std::to_string(status));
    }
}

}  // namespace korvel::outbound
