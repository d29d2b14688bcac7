/*
 * Turns the flat list of profiles into the nodes of the organisation chart. org_nodes first has
 * acyclic_managers settle who manages whom, then writes one node per profile in the list's order.
 */
#include "modules/people/org_chart.h"

#include <set>

#include "modules/accounts/user_json.h"

namespace korvel::people {

ManagerOf acyclic_managers(const std::vector<accounts::UserProfile>& people) {
    ManagerOf managers;
    for (const auto& person : people) managers[person.id] = person.manager_id;
    // Managers outside the list go first: every link left then names a key of the map, so the walk
    // below adds no entry through operator[].
    for (auto& [id, manager] : managers) {
        if (manager && !managers.contains(*manager)) manager.reset();
    }
    // People whose chain has been walked to its end or cut. A later walk stops on reaching one, so
    // shared chains are walked once.
    std::set<std::int64_t> settled;
    for (const auto& person : people) {
        std::vector<std::int64_t> path;
        std::set<std::int64_t> on_path;
        std::optional<std::int64_t> current = person.id;
        while (current && !settled.contains(*current)) {
            // With 4 -> 5 and 5 -> 4, a walk from 4 has the path 4, 5 when current is 4 again: 5
            // loses its manager and 4 keeps 5. Had 5 been listed first, 4 would lose its manager
            // instead.
            if (on_path.contains(*current)) {
                // The last person walked points back into the path: that link closes the loop.
                managers[path.back()].reset();
                break;
            }
            path.push_back(*current);
            on_path.insert(*current);
            current = managers[*current];
        }
        settled.insert(path.begin(), path.end());
    }
    return managers;
}

nlohmann::json org_nodes(const std::vector<accounts::UserProfile>& people) {
    const auto managers = acyclic_managers(people);
    auto nodes = nlohmann::json::array();
    for (const auto& person : people) {
        // at finds an entry for everyone listed, with or without a manager, since the map was
        // filled from the same list.
        const auto& manager = managers.at(person.id);
        nlohmann::json node = {{"id", std::to_string(person.id)},
                               {"name", accounts::full_name(person)},
                               {"managerId", manager ? nlohmann::json(std::to_string(*manager)) : nullptr},
                               {"presence", person.presence},
                               {"initials", accounts::initials(person.first_name, person.last_name)}};
        if (!person.job_title.empty()) node["title"] = person.job_title;
        if (!person.department.empty()) node["department"] = person.department;
        if (person.avatar && !person.avatar->empty()) node["avatar"] = *person.avatar;
        nodes.push_back(std::move(node));
    }
    return nodes;
}

}  // namespace korvel::people
