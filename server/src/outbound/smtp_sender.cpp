/*
 * Composes a plain text e-mail and uploads it to an SMTP relay with libcurl. smtp_payload checks
 * the header values and builds the full text; send sets up the connection and envelope, and
 * libcurl then pulls the text through read_payload in pieces.
 */
#include "outbound/smtp_sender.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "outbound/curl_handle.h"
#include "util/clock.h"
#include "util/sodium.h"

namespace korvel::outbound {
namespace {

// A header value may not break the header block.
void refuse_line_breaks(const std::string& value) {
    // A CR or LF inside an address or subject could otherwise start a header of its own.
    if (value.find_first_of("\r\n") != std::string::npos)
        throw std::invalid_argument("line break in a header");
}

// Upload progress: offset counts the bytes already handed over and never passes the payload's
// size.
struct Reading {
    std::string payload;
    std::size_t offset = 0;
};

// Copies as much as fits and returns the amount; 0 tells libcurl the upload is over. A 100 byte
// payload with a 64 byte buffer goes out as 64, 36, then 0.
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
    // Drops each CR and turns each LF into CRLF, so "a\nb" and "a\r\nb" both become "a\r\nb"
    // without doubled line ends.
    for (const char c : message.text) {
        if (c == '\n') {
            body += "\r\n";
        } else if (c != '\r') {
            body += c;
        }
    }
    // The blank line after the last header separates it from the body.
    return "Date: " + utc_text(now_ms, "%a, %d %b %Y %H:%M:%S +0000") + "\r\nFrom: <" + from + ">\r\nTo: <" +
           message.to + ">\r\nSubject: =?UTF-8?B?" + accounts::base64(message.subject) +
           "?=\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n"
           "Content-Transfer-Encoding: 8bit\r\n\r\n" +
           body + "\r\n";
}

void SmtpSender::send(const Message& message) {
    CurlHandle curl;
    // Implicit TLS encrypts from the first byte and is chosen by the scheme; STARTTLS begins in
    // plain text and upgrades.
    const std::string scheme = settings_.tls == SmtpTls::implicit ? "smtps://" : "smtp://";
    const auto url = scheme + settings_.host + ":" + std::to_string(settings_.port);
    const auto from = "<" + settings_.from + ">";
    // Takes the bare address, since smtp_payload adds its own angle brackets. This object must
    // outlive perform, because libcurl keeps only a pointer to it.
    Reading reading{smtp_payload(settings_.from, message, now_ms())};
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> recipients(
        curl_slist_append(nullptr, ("<" + message.to + ">").c_str()), &curl_slist_free_all);
    auto* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    // Requires the upgrade: the transfer fails if the relay does not offer TLS.
    if (settings_.tls == SmtpTls::starttls) curl_easy_setopt(handle, CURLOPT_USE_SSL, CURLUSESSL_ALL);
    // An empty user means the relay is used without logging in.
    if (!settings_.user.empty()) {
        curl_easy_setopt(handle, CURLOPT_USERNAME, settings_.user.c_str());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, settings_.password.c_str());
    }
    // The envelope sender and recipient are what the relay routes by, separately from the From and
    // To headers.
    curl_easy_setopt(handle, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, &read_payload);
    curl_easy_setopt(handle, CURLOPT_READDATA, &reading);
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    curl.perform("e-mail");
}

}  // namespace korvel::outbound
