/*
 * Serves a folder of releases under a fixed path by mounting a handler on the request pipeline.
 * Being a mount, it is reached before the routes and must be added before serving starts.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app/pipeline.h"
#include "http/error_texts.h"

namespace korvel::app {

inline constexpr std::string_view kUpdatesPrefix = "/korvel-updates";

// The desktop program's releases, "/korvel-updates/latest.json" and the artifacts it names, read from one
// folder as the release script leaves it. The program checks them without a session.
inline void publish_updates(RequestPipeline& pipeline, const std::filesystem::path& folder,
                            BlockingPool& pool) {
    // Shared, because the handler outlives this function and its copies can then use one
    // StaticFiles.
    auto files = std::make_shared<const http::StaticFiles>(folder);
    pipeline.mount(std::string(kUpdatesPrefix) + "/",
                   [files, &pool](const http::Request& request) -> boost::asio::awaitable<http::Response> {
                       if (request.method != "GET" && request.method != "HEAD") {
                           co_return http::error_response(405, http::texts::kMethodNotAllowed);
                       }
                       // Cuts the prefix but keeps the slash after it:
                       // "/korvel-updates/latest.json" loses 15 characters and leaves
                       // "/latest.json".
                       const std::string path(request.path().substr(kUpdatesPrefix.size()));
                       const auto range = request.header("Range");
                       // Capturing by reference is enough: the coroutine stays suspended, with its
                       // locals alive, until the pool has run this.
                       auto read = [&files, &path, &range]() -> std::optional<http::Response> {
                           auto file = files->resolve(path);
                           if (!file) return std::nullopt;
                           return http::StaticFiles::load(*file, path, range);
                       };
                       auto answer = co_await pool.run(read);
                       if (!answer) co_return http::error_response(404, http::texts::kNotFound);
                       co_return std::move(*answer);
                   });
}

}  // namespace korvel::app
