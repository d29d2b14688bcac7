/*
 * Fills an empty installation with sample teams, channels, direct conversations and a group. The
 * rows are a fixed table that names people by email; seeding resolves those emails to account ids,
 * creates a channel's team first, and then the conversation itself. The demo accounts must
 * therefore exist beforehand. It all runs inside one database write, and the result is the number
 * of conversations created.
 */
#include "modules/conversations/demo_conversations.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "modules/accounts/demo_people.h"
#include "modules/conversations/team_repository.h"

namespace korvel::seed {
namespace {

using conversations::ConversationType;

// The team a channel belongs to: its members are the channel's, its owner the channel's creator.
struct DemoTeam {
    // The views point at string literals in the table below, so no text is owned here; a row built
    // from temporary strings would leave them dangling.
    std::string_view name;
    std::string_view color;
    std::string_view glyph;
};

// Rows are filled by position, so reordering these fields silently shifts values between the ones
// that share a type.
struct DemoConversation {
    ConversationType type;
    std::string_view name;
    std::string_view topic;
    bool is_private;
    // Must belong to an existing account, or id_of stops the seeding.
    std::string_view creator_email;
    std::vector<std::string_view> member_emails;  // empty: everyone
    // The default lets direct conversations and groups leave the team out.
    std::optional<DemoTeam> team{};
};

// The table is built on the first call and kept, so the returned reference stays valid for the
// seeding loop and the final count.
const std::vector<DemoConversation>& demo_conversations() {
    static const std::vector<DemoConversation> conversations = {
        {ConversationType::Channel,
         "geral",
         "Avisos e conversas de toda a empresa",
         false,
         "admin@demo.korvel.test",
         {},
         DemoTeam{"Toda a empresa", "#4f7cff", "🏢"}},
        {ConversationType::Channel,
         "atendimento",
         "Fila de formandos e retornos do dia",
         false,
         "bruno.costa@demo.korvel.test",
         {"ricardo.almeida@demo.korvel.test", "bruno.costa@demo.korvel.test",
          "juliana.souza@demo.korvel.test", "lucas.oliveira@demo.korvel.test",
          "camila.ferreira@demo.korvel.test"},
         DemoTeam{"Atendimento", "#16a34a", "🎓"}},
        {ConversationType::Channel,
         "eventos-e-estudio",
         "Agenda de colações, bailes e sessões de fotos",
         false,
         "ricardo.almeida@demo.korvel.test",
         {"ricardo.almeida@demo.korvel.test", "diego.martins@demo.korvel.test",
          "fernanda.ribeiro@demo.korvel.test", "rafael.carvalho@demo.korvel.test",
          "patricia.gomes@demo.korvel.test"},
         DemoTeam{"Eventos e estúdio", "#d97706", "📸"}},
        {ConversationType::Channel,
         "financeiro",
         "Contratos, cobranças e repasses",
         true,
         "mariana.lopes@demo.korvel.test",
         {"helena.duarte@demo.korvel.test", "mariana.lopes@demo.korvel.test",
          "gustavo.pereira@demo.korvel.test"},
         DemoTeam{"Financeiro", "#7c3aed", "💰"}},
        {ConversationType::Dm,
         "",
         "",
         false,
         "bruno.costa@demo.korvel.test",
         {"bruno.costa@demo.korvel.test", "juliana.souza@demo.korvel.test"}},
        {ConversationType::Dm,
         "",
         "",
         false,
         "camila.ferreira@demo.korvel.test",
         {"bruno.costa@demo.korvel.test", "camila.ferreira@demo.korvel.test"}},
        {ConversationType::Dm,
         "",
         "",
         false,
         "mariana.lopes@demo.korvel.test",
         {"mariana.lopes@demo.korvel.test", "gustavo.pereira@demo.korvel.test"}},
        {ConversationType::Group,
         "Baile de março",
         "",
         false,
         "fernanda.ribeiro@demo.korvel.test",
         {"fernanda.ribeiro@demo.korvel.test", "diego.martins@demo.korvel.test",
          "bruno.costa@demo.korvel.test", "patricia.gomes@demo.korvel.test"}},
    };
    return conversations;
}

// Throws when the account is missing, since a row with an unknown email is a mistake in the demo
// data and not something to skip. The exception leaves the surrounding write.
std::int64_t id_of(accounts::AccountStore& accounts, std::string_view email) {
    auto id = accounts.find_user_id(email);
    if (!id) throw std::logic_error("demo conversation member missing: " + std::string(email));
    return *id;
}

// Turns a row's emails into ids. An empty list stands for the whole demo staff, as in "geral"; the
// second loop then has nothing to add.
std::vector<std::int64_t> member_ids(accounts::AccountStore& accounts, const DemoConversation& conversation) {
    std::vector<std::int64_t> ids;
    if (conversation.member_emails.empty()) {
        for (const auto& person : demo_people()) ids.push_back(id_of(accounts, person.email));
    }
    for (const auto email : conversation.member_emails) ids.push_back(id_of(accounts, email));
    return ids;
}

}  // namespace

// Returns 0 when it did nothing. The lambda states its return type because the plain 0 and the
// table's size would otherwise deduce different types.
std::size_t seed_demo_conversations(storage::Database& database,
                                    conversations::ConversationStore& conversations,
                                    accounts::AccountStore& accounts) {
    // One transaction: a start stopped half-way leaves no team without its channel to be seeded twice.
    return database.write([&](storage::Connection&) -> std::size_t {
        // Any existing conversation, demo or not, stops the whole seeding, so repeated starts add
        // nothing and a row added to the table later does not reach a database already in use.
        if (conversations.has_conversations()) return 0;
        conversations::TeamRepository teams(database);
        for (const auto& conversation : demo_conversations()) {
            const auto creator = id_of(accounts, conversation.creator_email);
            const auto members = member_ids(accounts, conversation);
            // Stays empty for a row without a team, and the conversation is then created outside
            // any team.
            std::optional<std::int64_t> team_id;
            if (conversation.team) {
                // Comes before the channel, which needs the team's id. The row's topic doubles as
                // the team's description and its privacy covers both, so "financeiro" gives a
                // private team with a private channel.
                team_id = teams.create({.name = std::string(conversation.team->name),
                                        .description = std::string(conversation.topic),
                                        .color = std::string(conversation.team->color),
                                        .glyph = std::string(conversation.team->glyph)},
                                       conversation.is_private, creator);
                teams.add_members(*team_id, members, conversations::MemberRole::member);
            }
            conversations.create_conversation({
                .type = conversation.type,
                .name = std::string(conversation.name),
                .topic = std::string(conversation.topic),
                .is_private = conversation.is_private,
                .created_by = creator,
                .member_ids = members,
                .team_id = team_id,
            });
        }
        // Counts conversations, not teams: the present table gives 8, of which 4 are channels with
        // a team.
        return demo_conversations().size();
    });
}

}  // namespace korvel::seed
