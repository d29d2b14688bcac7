/*
 * Turns a command name and its JSON arguments into a call on LoadWorker, and the outcome back into
 * JSON. Handlers that take arguments read them all before they call the worker, so a missing or
 * mistyped one leaves the worker as it was. The calls are synchronous: a connect or await command
 * holds up its caller until it is done.
 */
#include "commands.h"

#include <sys/resource.h>

#include <stdexcept>
#include <string>

namespace korvel::load {

using nlohmann::json;

namespace {

json orNull(const std::optional<double>& value) { return value ? json(*value) : json(nullptr); }

// The conversation ids as the driver gives them: text, or a number read as its digits.
std::string conversationIdOf(const json& value) {
    // On a string dump() would keep the quotes; on a number it gives the bare digits, so 42
    // becomes "42".
    return value.is_string() ? value.get<std::string>() : value.dump();
}

json connect(LoadWorker& worker, const json& args) {
    std::vector<Subscriber> users;
    for (const auto& user : args.at("users")) {
        Subscriber subscriber{.token = user.at("token").get<std::string>(), .conversations = {}};
        for (const auto& id : user.at("conversations"))
            subscriber.conversations.push_back(conversationIdOf(id));
        users.push_back(std::move(subscriber));
    }
    const auto result = worker.connect(args.at("url").get<std::string>(), std::move(users));
    return {{"started", result.started}, {"connectedAt", result.connectedAt}, {"failed", result.failed}};
}

json awaitDeliveries(LoadWorker& worker, const json& args) {
    // The deadline is a point in time on the nowMs() clock, not a duration.
    const auto status =
        worker.awaitDeliveries(conversationIdOf(args.at("conversationId")),
                               args.at("count").get<std::size_t>(), args.at("deadlineMs").get<double>());
    return {
        {"sockets", status.sockets},
        {"dropped", status.dropped},
        {"complete", status.complete},
        {"deliveries", status.deliveries},
        {"firstAt", orNull(status.firstAt)},
        {"lastAt", orNull(status.lastAt)},
        {"lastFirstAt", orNull(status.lastFirstAt)},
    };
}

json latencies(LoadWorker& worker, const json& args) {
    const auto result = worker.latencies(conversationIdOf(args.at("conversationId")),
                                         args.at("sendTimes").get<std::vector<double>>());
    return {{"latencies", result.latencies}, {"missing", result.missing}};
}

// As Node's process.cpuUsage(): microseconds of user and system time.
json cpuUsage() {
    // RUSAGE_SELF covers the whole process, so the I/O threads count as well as the calling one.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // 2 seconds and 5 microseconds make 2'000'005.
    const auto micros = [](const timeval& time) { return time.tv_sec * 1'000'000L + time.tv_usec; };
    return {{"user", micros(usage.ru_utime)}, {"system", micros(usage.ru_stime)}};
}

}  // namespace

// Only JSON errors are reworded here; an exception from the worker itself, such as a server
// address without a port, passes through with its own text.
json runCommand(LoadWorker& worker, std::string_view type, const json& args) {
    try {
        if (type == "connect") return connect(worker, args);
        if (type == "reset") {
            worker.resetArrivals();
            return json::object();
        }
        if (type == "await") return awaitDeliveries(worker, args);
        if (type == "latencies") return latencies(worker, args);
        if (type == "cpu") return cpuUsage();
        if (type == "presence") {
            const auto counts = worker.presence();
            return {{"received", counts.received}, {"duplicates", counts.duplicates}};
        }
        if (type == "close") {
            worker.close();
            return json::object();
        }
    } catch (const json::exception& error) {
        throw std::invalid_argument(std::string("malformed arguments: ") + error.what());
    }
    throw std::invalid_argument("unknown command: " + std::string(type));
}

}  // namespace korvel::load
