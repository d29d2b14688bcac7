#pragma once

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "modules/accounts/account_store.h"
#include "modules/accounts/resend_gate.h"
#include "modules/accounts/sign_in_factor_store.h"
#include "outbound/outgoing_queue.h"
#include "util/secret_keys.h"

namespace korvel::accounts {

struct CodeLifetimes {
    std::chrono::seconds valid{600};
    std::chrono::seconds resend_after{60};
};

// A code to make and send to an account, after the answer is out.
struct PendingCode {
    std::int64_t user_id = 0;
    outbound::Channel channel = outbound::Channel::email;
    std::string target;
};

struct CodeRequest {
    // The answer for the client; when `wait_seconds` is set, the request came too soon and nothing is sent.
    nlohmann::json answer;
    std::optional<std::int64_t> wait_seconds;
    bool unknown_channel = false;
    // For an address with an account, what `send` is to do.
    std::optional<PendingCode> pending;
};

// Sign-in with a 9-digit code sent by e-mail, SMS or WhatsApp. A code lasts `valid`, is accepted once,
// and a new one replaces the old. An address without an account is answered like one with an e-mail and a
// phone (its phone hint made up, the same each time) and nothing is sent. The answer takes the same work
// either way; making, storing and sending the code (`send`) is left for after it. Calls block (storage).
class LoginCodes {
  public:
    LoginCodes(AccountStore& accounts, SignInFactorStore& store, outbound::OutgoingQueue& outgoing,
               const SecretKeys& keys, CodeLifetimes lifetimes);

    CodeRequest request(std::string_view identifier, std::optional<std::string_view> channel);
    void send(const PendingCode& pending);
    // The account the code opens.
    std::optional<std::int64_t> verify(std::string_view email, std::string_view code);

  private:
    std::string hash_code(std::string_view code) const;

    AccountStore& accounts_;
    SignInFactorStore& store_;
    outbound::OutgoingQueue& outgoing_;
    SecretKeys::Key code_key_;
    SecretKeys::Key decoy_key_;
    CodeLifetimes lifetimes_;
    ResendGate gate_;
};

// Nine random decimal digits.
std::string new_login_code();

}  // namespace korvel::accounts
