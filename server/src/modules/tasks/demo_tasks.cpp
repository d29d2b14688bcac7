/*
 * Fills an empty tasks board with a fixed list of examples. The whole seeding runs in one database
 * write: it first looks for any task, then resolves each example's people by email, creates the
 * task and, where needed, moves it to its status. People who are not found never stop the seeding:
 * without its creator an example is skipped, without its assignee it is added unassigned.
 */
#include "modules/tasks/demo_tasks.h"

#include <optional>
#include <string_view>
#include <vector>

#include "modules/tasks/task_store.h"
#include "util/clock.h"

namespace korvel::tasks {
namespace {

// 64 bits wide, so that days times this cannot overflow an int, which 25 days (2,160,000,000 ms)
// already would.
constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;

struct DemoTask {
    std::string_view title;
    std::string_view description;
    std::string_view status;
    std::string_view priority;
    std::string_view creator_email;
    std::string_view assignee_email;  // empty: nobody
    // Counted from the moment of seeding: 3 is due in 259,200,000 ms, -1 was due a day ago and
    // shows as overdue data, nullopt has no due time.
    std::optional<int> due_in_days;
};

const std::vector<DemoTask>& demo_tasks() {
    static const std::vector<DemoTask> tasks = {
        {"Confirmar o buffet do baile de março",
         "Fechar o cardápio e o número de convidados com o fornecedor.", "open", "high",
         "ricardo.almeida@demo.korvel.test", "fernanda.ribeiro@demo.korvel.test", 3},
        {"Retornar as ligações dos formandos de Direito", "", "in_progress", "normal",
         "bruno.costa@demo.korvel.test", "juliana.souza@demo.korvel.test", 1},
        {"Revisar o contrato da turma de Medicina", "Conferir as parcelas e a multa de rescisão.", "blocked",
         "urgent", "mariana.lopes@demo.korvel.test", "gustavo.pereira@demo.korvel.test", -1},
        {"Montar o cenário da sessão de fotos", "", "done", "normal", "diego.martins@demo.korvel.test",
         "rafael.carvalho@demo.korvel.test", std::nullopt},
        {"Criar a arte do convite da colação", "Usar as cores da turma e o logotipo da faculdade.", "open",
         "low", "ricardo.almeida@demo.korvel.test", "patricia.gomes@demo.korvel.test", 7},
        {"Atualizar a lista de contatos dos fornecedores", "", "open", "normal", "admin@demo.korvel.test", "",
         std::nullopt},
    };
    return tasks;
}

// Nullopt when nobody has this email; the caller decides whether the task can do without that
// person.
std::optional<std::int64_t> demo_user_id(storage::Connection& connection, std::string_view email) {
    auto ids = connection.prepare("SELECT id FROM users WHERE email = ?").bind(1, email).int64_column();
    if (ids.empty()) return std::nullopt;
    return ids.front();
}

}  // namespace

std::size_t seed_demo_tasks(storage::Database& db) {
    TaskStore store(db);
    return db.write([&](storage::Connection& connection) -> std::size_t {
        // One existing task of any kind is enough to add nothing, so a second run does not double
        // the examples.
        if (!connection.prepare("SELECT id FROM tasks LIMIT 1").int64_column().empty()) return 0;
        const auto now = now_ms();
        std::size_t added = 0;
        for (const auto& demo : demo_tasks()) {
            const auto creator = demo_user_id(connection, demo.creator_email);
            // A task needs a creator, so the example is left out and not counted.
            if (!creator) continue;
            NewTask task{
                .title = std::string(demo.title),
                .description = std::string(demo.description),
                .priority = std::string(demo.priority),
                .due_at = demo.due_in_days ? std::optional(now + *demo.due_in_days * kDayMs) : std::nullopt,
                .assignee_id = demo.assignee_email.empty() ? std::nullopt
                                                           : demo_user_id(connection, demo.assignee_email),
                .created_by = *creator,
                .channel_id = std::nullopt,
                .source_message_id = std::nullopt};
            const auto created = store.create(task, now);
            // The status is not among the fields given to create, so the three examples that are
            // not "open" get theirs by an update, with the same time as their creation.
            if (demo.status != "open") {
                TaskChange moved;
                moved.status = std::string(demo.status);
                store.update(created.id, moved, now);
            }
            ++added;
        }
        return added;
    });
}

}  // namespace korvel::tasks
