/*
 * Fills an empty conversation store with a fixed table of demo conversations. The table names
 * people by e-mail address, and each row is turned into account ids just before it is handed to
 * the store, so the accounts must exist by then. A store that already holds a conversation is left
 * as it is, which makes a repeated run do nothing.
 */
#include "seed/demo_conversations.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "seed/demo_people.h"

namespace korvel::seed {
namespace {

using conversations::ConversationType;

// The views point at string literals, which live as long as the program, so a row owns no text and
// must not be given a temporary string.
struct DemoConversation {
    ConversationType type;
    std::string_view name;
    std::string_view topic;
    bool is_private;
    std::string_view creator_email;
    std::vector<std::string_view> member_emails;  // empty: everyone
};

// Built on the first call and shared from then on, so callers may keep the reference.
const std::vector<DemoConversation>& demo_conversations() {
    static const std::vector<DemoConversation> conversations = {
        {ConversationType::Channel,
         "geral",
         "Avisos e conversas de toda a empresa",
         false,
         "admin@demo.korvel.test",
         {}},
        {ConversationType::Channel,
         "atendimento",
         "Fila de formandos e retornos do dia",
         false,
         "bruno.costa@demo.korvel.test",
         {"ricardo.almeida@demo.korvel.test", "bruno.costa@demo.korvel.test",
          "juliana.souza@demo.korvel.test", "lucas.oliveira@demo.korvel.test",
          "camila.ferreira@demo.korvel.test"}},
        {ConversationType::Channel,
         "eventos-e-estudio",
         "Agenda de colações, bailes e sessões de fotos",
         false,
         "ricardo.almeida@demo.korvel.test",
         {"ricardo.almeida@demo.korvel.test", "diego.martins@demo.korvel.test",
          "fernanda.ribeiro@demo.korvel.test", "rafael.carvalho@demo.korvel.test",
          "patricia.gomes@demo.korvel.test"}},
        {ConversationType::Channel,
         "financeiro",
         "Contratos, cobranças e repasses",
         true,
         "mariana.lopes@demo.korvel.test",
         {"helena.duarte@demo.korvel.test", "mariana.lopes@demo.korvel.test",
          "gustavo.pereira@demo.korvel.test"}},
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

// Every address in the table must belong to an account; one that does not ends the seeding with an
// exception instead of leaving a member out.
std::int64_t id_of(accounts::AccountStore& accounts, std::string_view email) {
    auto id = accounts.find_user_id(email);
    if (!id) throw std::logic_error("demo conversation member missing: " + std::string(email));
    return *id;
}

// An empty list stands for everyone in demo_people(), and the second loop then has nothing to add:
// "geral" gets one id per demo person, "atendimento" the five it lists, in their order.
std::vector<std::int64_t> member_ids(accounts::AccountStore& accounts, const DemoConversation& conversation) {
    std::vector<std::int64_t> ids;
    if (conversation.member_emails.empty()) {
        for (const auto& person : demo_people()) ids.push_back(id_of(accounts, person.email));
    }
    for (const auto email : conversation.member_emails) ids.push_back(id_of(accounts, email));
    return ids;
}

}  // namespace

std::size_t seed_demo_conversations(conversations::ConversationStore& conversations,
                                    accounts::AccountStore& accounts) {
    if (conversations.has_conversations()) return 0;
    for (const auto& conversation : demo_conversations()) {
        // Both lookups finish before the store is called, so a missing address throws before its
        // conversation is created.
        conversations.create_conversation({
            .type = conversation.type,
            .name = std::string(conversation.name),
            .topic = std::string(conversation.topic),
            .is_private = conversation.is_private,
            .created_by = id_of(accounts, conversation.creator_email),
            .member_ids = member_ids(accounts, conversation),
        });
    }
    // Reached only when every row was created, so the table's size is the count: four channels,
    // three direct conversations and one group make 8.
    return demo_conversations().size();
}

}  // namespace korvel::seed
