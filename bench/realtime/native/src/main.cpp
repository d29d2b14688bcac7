// One process of the native load generator. It reads the driver's commands as JSON lines on stdin,
// {"id", "type", "args"}, and answers each with a line {"id", "result"} (or {"id", "error"}) on stdout.
// Usage: korvel-load-worker [--threads N]
#include <charconv>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "commands.h"
#include "load_worker.h"

namespace {

constexpr unsigned kDefaultThreads = 2;
constexpr unsigned kMaxThreads = 64;

unsigned threadsFromArguments(int argc, char** argv) {
    for (int index = 1; index + 1 < argc; ++index) {
        const std::string_view name(argv[index]);
        const std::string_view value(argv[index + 1]);
        unsigned threads = 0;
        const auto parsed = std::from_chars(value.data(), value.data() + value.size(), threads);
        if (name == "--threads" && parsed.ec == std::errc{} && threads >= 1 && threads <= kMaxThreads) {
            return threads;
        }
    }
    return kDefaultThreads;
}

void answer(const nlohmann::json& reply) {
    std::cout << reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n' << std::flush;
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    korvel::load::LoadWorker worker(threadsFromArguments(argc, argv));
    std::string line;
    // The end of stdin means the driver is gone: nothing left to measure.
    while (std::getline(std::cin, line)) {
        const auto request = nlohmann::json::parse(line, nullptr, false);
        if (!request.is_object() || !request.contains("id") ||
            !request.value("type", nlohmann::json()).is_string()) {
            std::cerr << "korvel-load-worker: ignoring a malformed command line\n";
            continue;
        }
        const auto type = request["type"].get<std::string>();
        const auto args = request.value("args", nlohmann::json::object());
        try {
            answer({{"id", request["id"]},
                    {"result", korvel::load::runCommand(worker, type,
                                                        args.is_null() ? nlohmann::json::object() : args)}});
        } catch (const std::exception& error) {
            answer({{"id", request["id"]}, {"error", error.what()}});
        }
        if (type == "close") return 0;
    }
    return 0;
}
