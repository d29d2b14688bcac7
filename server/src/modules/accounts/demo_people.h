#pragma once

#include <string_view>
#include <vector>

namespace korvel::seed {

inline constexpr std::string_view kDemoCompany = "Lumora Formaturas";

struct DemoPerson {
    std::string_view email;
    std::string_view first_name;
    std::string_view last_name;
    std::string_view job_title;
    std::string_view department;
    std::string_view phone;
    std::string_view manager_email;  // empty at the top of the organisation
    std::vector<std::string_view> roles;
    std::vector<std::string_view> permissions;
};

// The demo organisation, managers before the people who report to them.
const std::vector<DemoPerson>& demo_people();

}  // namespace korvel::seed
