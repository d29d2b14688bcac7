/*
 * Signs people in with a short numeric code, in three steps. `request` works out where a code
 * could go, builds the client's answer and, for an address with an account, hands back a
 * PendingCode. The caller passes that to `send` once the answer is out; `send` makes the code,
 * stores its keyed hash with an expiry and queues the message. `verify` hashes the typed code
 * under the same key and takes the stored one. The address is normalised in both `request` and
 * `verify`, so differences that normalising removes do not matter between the steps.
 */
#include "modules/accounts/login_codes.h"

#include <sodium.h>

#include <algorithm>
#include <vector>

#include "modules/accounts/masking.h"
#include "util/clock.h"
#include "util/sodium.h"
#include "util/text.h"

namespace korvel::accounts {
namespace {

// `grouped` cuts the code at fixed places and the header promises nine digits, so a new length has
// to be carried there too.
constexpr std::size_t kCodeDigits = 9;

// `type` is the name the client picks by and gets back, `channel` is what the outgoing queue uses,
// and `masked` is the only form of the target that goes into an answer.
struct Destination {
    outbound::Channel channel;
    std::string type;
    std::string target;  // empty for an address without an account
    std::string masked;
};

// The phone of an address without an account: whether it has one, and its digits, stay the same for that
// address, and it has one as often as the organisation's accounts do, so that neither the channels offered
// nor their masks tell such an address from a real account.
std::string decoy_phone(const SecretKeys::Key& key, std::string_view email, double share_with_phone) {
    const auto hash = keyed_hash(key, email);  // hex
    // Four hex digits become a number from 0 up to, but not including, 1: "8000" is 32768, which
    // gives 0.5. With a share of 0.6 that address has a phone, with 0.4 it has none; a share of 0
    // gives none to any address.
    const auto draw = static_cast<double>(std::stoul(hash.substr(0, 4), nullptr, 16)) / 65536.0;
    if (draw >= share_with_phone) return {};
    std::string digits;
    // Starts after the four characters used for the draw, so the digits do not reveal how it fell.
    for (std::size_t i = 4; digits.size() < 10 && i < hash.size(); ++i) {
        // Takes the character's code, not its hex value: '3' is 51 and gives 1, 'f' is 102 and
        // gives 2.
        digits += static_cast<char>('0' + (static_cast<unsigned char>(hash[i]) % 10));
    }
    return digits;
}

// E-mail comes first and is there for every address; a phone adds two entries with one mask.
// `request` asks for a choice only when there is more than one entry.
std::vector<Destination> destinations(const std::string& email, const std::string& phone) {
    std::vector<Destination> list{{outbound::Channel::email, "email", email, mask_email(email)}};
    if (!phone.empty()) {
        const auto masked = mask_phone(phone);
        list.push_back({outbound::Channel::sms, "sms", phone, masked});
        list.push_back({outbound::Channel::whatsapp, "whatsapp", phone, masked});
    }
    return list;
}

// "123456789" becomes "123 456 789". Needs at least six characters: `substr` throws when it starts
// past the end.
std::string grouped(const std::string& code) {
    return code.substr(0, 3) + " " + code.substr(3, 3) + " " + code.substr(6);
}

outbound::Message code_message(const PendingCode& pending, const std::string& code, std::int64_t minutes) {
    const auto valid = std::to_string(minutes) + (minutes == 1 ? " minuto" : " minutos");
    if (pending.channel == outbound::Channel::email) {
        return {pending.channel, pending.target, "Seu código de acesso ao Korvel",
                "Olá!\n\nSeu código de acesso ao Korvel é " + grouped(code) + ".\n\nEle vale por " + valid +
                    " e só pode ser usado uma vez. Se você não pediu este código, ignore esta mensagem; sua "
                    "senha continua a mesma.\n"};
    }
    // SMS and WhatsApp share one short text, with the subject left empty.
    return {
        pending.channel,
        pending.target,
        {},
        "Korvel: seu código de acesso é " + grouped(code) + ". Vale por " + valid + ". Não o compartilhe."};
}

}  // namespace

std::string new_login_code() {
    ensure_sodium();
    std::string code;
    // `randombytes_uniform` gives each digit the same chance, which a plain remainder of a random
    // byte would not. The code stays text, so leading zeros survive, as in "004217935".
    for (std::size_t i = 0; i < kCodeDigits; ++i) code += static_cast<char>('0' + randombytes_uniform(10));
    return code;
}

// Code hashes and made-up phones get separate keys. A different code key would leave codes already
// stored unmatched, and a different decoy key would change the phone hints of addresses without an
// account.
LoginCodes::LoginCodes(AccountStore& accounts, SignInFactorStore& store, outbound::OutgoingQueue& outgoing,
                       const SecretKeys& keys, CodeLifetimes lifetimes)
    : accounts_(accounts),
      store_(store),
      outgoing_(outgoing),
      code_key_(keys.derive(1, "logincod")),
      decoy_key_(keys.derive(2, "decoyphn")),
      lifetimes_(lifetimes),
      gate_(lifetimes.resend_after) {}

// Nine digits allow only a thousand million codes, few enough to try them all against a plain
// hash; the key is what prevents that for someone holding just the stored hashes.
std::string LoginCodes::hash_code(std::string_view code) const { return keyed_hash(code_key_, code); }

CodeRequest LoginCodes::request(std::string_view identifier, std::optional<std::string_view> channel) {
    const auto email = text::normalize_email(identifier);
    const auto contact = accounts_.find_code_contact(email);
    // Made up for every address, used only for one without an account: the same work either way.
    const auto made_up = decoy_phone(decoy_key_, email, accounts_.share_with_phone());
    const auto options = destinations(email, contact ? contact->phone : made_up);

    // Returns before the gate, so asking for the options does not use up the interval and the next
    // request, with a channel chosen, can pass at once.
    if (!channel && options.size() > 1) {
        auto listed = nlohmann::json::array();
        for (const auto& option : options)
            listed.push_back({{"type", option.type}, {"masked", option.masked}});
        return {{{"success", true}, {"needsChannelSelection", true}, {"email", email}, {"options", listed}},
                std::nullopt,
                false,
                std::nullopt};
    }
    // Without a channel only one option is left here, and that is the e-mail.
    const std::string wanted(channel.value_or("email"));
    const Destination* destination = nullptr;
    for (const auto& option : options) {
        if (option.type == wanted) destination = &option;
    }
    // Checked before the gate, so a channel that is not on offer costs no waiting time. "sms" also
    // ends here when the address has no phone.
    if (!destination) return {{}, std::nullopt, true, std::nullopt};
    // Passing records the time, so this has to stay the last check that can refuse. It runs for
    // addresses without an account too, which keeps the wait from telling them apart.
    if (auto wait = gate_.try_pass(email, ResendGate::Clock::now())) return {{}, wait, false, std::nullopt};

    std::optional<PendingCode> pending;
    // The made-up phone cannot get into a message: without a contact there is nothing pending.
    if (contact) pending = PendingCode{contact->user_id, destination->channel, destination->target};
    return {{{"success", true},
             {"needsChannelSelection", false},
             {"email", email},
             {"channel", destination->type},
             {"maskedTarget", destination->masked},
             {"expires_in", lifetimes_.valid.count()}},
            std::nullopt,
            false,
            std::move(pending)};
}

void LoginCodes::send(const PendingCode& pending) {
    const auto code = new_login_code();
    const auto valid_ms = std::chrono::duration_cast<std::chrono::milliseconds>(lifetimes_.valid).count();
    // Stored before the message is queued, so the code already works when it arrives. Only the
    // hash is kept; the code itself leaves in the message alone.
    store_.put_login_code(pending.user_id, hash_code(code), now_ms() + valid_ms);
    // Rounds down but shows at least one minute: 600 seconds give 10, 90 give 1, and 45 give 1
    // instead of 0.
    const auto minutes = std::max<std::int64_t>(1, lifetimes_.valid.count() / 60);
    outgoing_.enqueue(code_message(pending, code, minutes));
}

// The code is hashed exactly as given, so the spaces shown in the message must be gone by then. An
// unknown address and a code that is not accepted both give nothing, so the caller cannot tell
// which it was.
std::optional<std::int64_t> LoginCodes::verify(std::string_view email, std::string_view code) {
    const auto hash = hash_code(code);
    auto user_id = accounts_.find_user_id(text::normalize_email(email));
    if (!user_id) return std::nullopt;
    if (store_.take_login_code(*user_id, hash, now_ms()) != Check::accepted) return std::nullopt;
    return user_id;
}

}  // namespace korvel::accounts
