#include "outbound/smtp_sender.h"

#include <curl/curl.h>
#include <sodium.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <stdexcept>

#include "outbound/curl_handle.h"
#include "util/clock.h"
#include "util/sodium.h"

namespace korvel::outbound {
namespace {

// A header value may not break the header block.
void refuse_line_breaks(const std::string& value) {
    if (value.find_first_of("\r\n") != std::string::npos)
        throw std::invalid_argument("line break in a header");
}

std::string base64(std::string_view bytes) {
    accounts::ensure_sodium();
    constexpr int kVariant = sodium_base64_VARIANT_ORIGINAL;
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), kVariant), '\0');
    sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), kVariant);
    text.resize(text.find('\0'));
    return text;
}

std::string rfc5322_date(std::int64_t now_ms) {
    const std::time_t seconds = now_ms / 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &utc);
    return text;
}

struct Reading {
    std::string payload;
    std::size_t offset = 0;
};

std::size_t read_payload(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto& reading = *static_cast<Reading*>(user);
    const auto n = std::min(size * count, reading.payload.size() - reading.offset);
    std::copy_n(reading.payload.data() + reading.offset, n, buffer);
    reading.offset += n;
    return n;
}

}  // namespace

std::string smtp_payload(const std::string& from, const Message& message, std::int64_t now_ms) {
    refuse_line_breaks(from);
    refuse_line_breaks(message.to);
    refuse_line_breaks(message.subject);
    std::string body;
    for (const char c : message.text) {
        if (c == '\n') {
            body += "\r\n";
        } else if (c != '\r') {
            body += c;
        }
    }
    return "Date: " + rfc5322_date(now_ms) + "\r\nFrom: <" + from + ">\r\nTo: <" + message.to +
           ">\r\nSubject: =?UTF-8?B?" + base64(message.subject) +
           "?=\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n"
           "Content-Transfer-Encoding: 8bit\r\n\r\n" +
           body + "\r\n";
}

void SmtpSender::send(const Message& message) {
    CurlHandle curl;
    const std::string scheme = settings_.tls == SmtpTls::implicit ? "smtps://" : "smtp://";
    const auto url = scheme + settings_.host + ":" + std::to_string(settings_.port);
    const auto from = "<" + settings_.from + ">";
    Reading reading{smtp_payload(settings_.from, message, now_ms())};
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> recipients(
        curl_slist_append(nullptr, ("<" + message.to + ">").c_str()), &curl_slist_free_all);
    auto* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    if (settings_.tls == SmtpTls::starttls) curl_easy_setopt(handle, CURLOPT_USE_SSL, CURLUSESSL_ALL);
    if (!settings_.user.empty()) {
        curl_easy_setopt(handle, CURLOPT_USERNAME, settings_.user.c_str());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, settings_.password.c_str());
    }
    curl_easy_setopt(handle, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, &read_payload);
    curl_easy_setopt(handle, CURLOPT_READDATA, &reading);
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    curl.perform("e-mail");
}

}  // namespace korvel::outbound
