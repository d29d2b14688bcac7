/*
 * Saves each message as a JSON file in a folder, under a temporary name until its content is
 * complete.
 */
#include "outbound/outbox_sender.h"

#include <sodium.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "util/clock.h"
#include "util/sodium.h"

namespace korvel::outbound {

OutboxSender::OutboxSender(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
    // Applied on each start, even to a folder that already existed, so its mode becomes owner
    // only.
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
}

void OutboxSender::send(const Message& message) {
    accounts::ensure_sodium();
    const auto created = now_ms();
    // The random number separates messages created in the same millisecond, as in
    // 1700000000000-42.json.
    const auto name = std::to_string(created) + "-" + std::to_string(randombytes_random()) + ".json";
    const nlohmann::json file = {{"channel", channel_name(message.channel)},
                                 {"to", message.to},
                                 {"subject", message.subject},
                                 {"text", message.text},
                                 {"createdAt", created}};
    // Kept in the same folder so that the rename stays within one file system; readers looking for
    // .json skip it.
    const auto partial = folder_ / (name + ".part");
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << file.dump(2) << '\n';
        // Writes are buffered, so a full disk may show only at the flush. Throwing here leaves the
        // final name unused.
        if (!out.flush()) throw std::runtime_error("cannot write to the outbox folder");
    }
    // Runs after the block above has closed the stream.
    std::filesystem::rename(partial, folder_ / name);
}

}  // namespace korvel::outbound
