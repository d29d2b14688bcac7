#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "http/router.h"

namespace korvel::http {

// Reads the members of a JSON request body for a route's body type. The first member that is missing or of
// the wrong type is remembered as the problem, and the route answers 400 with it.
class BodyReader {
  public:
    explicit BodyReader(const nlohmann::json& body) : body_(body) {}

    // A required text; `problem` replaces the default message when it is missing, empty or not text.
    std::string text(std::string_view name, std::string_view problem = {});
    std::optional<std::string> optional_text(std::string_view name);
    // An optional true or false; false when missing.
    bool optional_flag(std::string_view name);
    // Records a problem of the body type's own (a value out of range, say).
    void fail(std::string problem);

    const std::optional<std::string>& problem() const { return problem_; }

  private:
    const nlohmann::json* member(std::string_view name);
    void missing(std::string_view name, std::string_view problem = {});

    const nlohmann::json& body_;
    std::optional<std::string> problem_;
};

}  // namespace korvel::http
