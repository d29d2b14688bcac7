/*
 * Fills conversations with invented chat history, built by fixed arithmetic on the message index
 * rather than at random, so the pattern of texts, authors, replies and reactions is repeatable for
 * the same conversations and members. The outer loop takes a conversation and its members, picks a
 * list of lines and a message count, and spaces the messages over the last six days. The inner
 * loop inserts them oldest first and keeps their ids, because replies, reactions, the picture and
 * the pin need the id of a message already stored.
 */
#include "modules/conversations/demo_messages.h"

#include <string>
#include <string_view>
#include <vector>

#include "modules/conversations/attachment_repository.h"
#include "modules/conversations/capability_tokens.h"
#include "modules/conversations/conversation_repository.h"
#include "modules/conversations/demo_picture.h"
#include "modules/conversations/member_repository.h"
#include "modules/conversations/message_repository.h"
#include "modules/conversations/reaction_repository.h"
#include "util/clock.h"

namespace korvel::seed {
namespace {

using namespace conversations;

constexpr std::int64_t kMinute = 60'000;
constexpr std::int64_t kSpanDays = 6;
// The newest few messages of each conversation stay unread, so badges show something.
constexpr std::size_t kLeftUnread = 2;

// Picks the script by conversation name; a name not matched here, whatever its type, gets the
// small talk in chat. The lists are function statics, so the returned reference stays valid after
// the call, and the views in them point at string literals.
const std::vector<std::string_view>& lines_for(const ConversationInfo& conversation) {
    static const std::vector<std::string_view> general = {
        "Bom dia, pessoal! [anim:30-waving-hand]",
        "Lembrete: a colação da turma de Direito é sábado às 19h.",
        "Alguém sabe se o auditório já confirmou o som?",
        "Confirmado! O técnico chega às 16h.",
        "Ótimo, obrigado pela ajuda.",
        "As becas novas chegaram no almoxarifado.",
        "Vou passar lá à tarde para conferir os tamanhos.",
        "Reunião geral amanhã às 9h na sala grande.",
        "Pauta: fechamento do mês e calendário de bailes.",
        "Parabéns a todos pelo evento de ontem! [anim:party-popper]",
        "Os formandos elogiaram muito a organização.",
        "Fotos do evento já estão no servidor.",
        "Quem pode cobrir o plantão de sexta?",
        "Eu posso, até as 18h.",
        "Perfeito, anotado na escala.",
        "Atenção: o estacionamento estará fechado na quarta.",
    };
    static const std::vector<std::string_view> service_desk = {
        "Fila de hoje: 12 formandos aguardando retorno.",
        "Peguei os cinco primeiros.",
        "A formanda da Medicina pediu segunda via do contrato.",
        "Já enviei por e-mail.",
        "Tem um pedido de troca de data do ensaio fotográfico.",
        "Pode remarcar para terça, o estúdio está livre.",
        "Retorno feito, ela confirmou. [anim:thumbs-up]",
        "Quantos convites extras a turma de Engenharia pode comprar?",
        "Até dez por formando, segundo o contrato.",
        "Fila zerada por hoje!",
    };
    static const std::vector<std::string_view> studio = {
        "Agenda da semana: duas colações e um baile.",
        "O estúdio precisa de mais um fotógrafo no sábado.",
        "Falei com o Rafael, ele topa.",
        "Iluminação do baile testada e aprovada.",
        "Prévia do convite da turma de Arquitetura.",
        "Ficou lindo! [anim:clapping-hands]",
        "Vamos fechar o roteiro da cerimônia até quinta.",
        "O cerimonial pediu a lista final de homenageados.",
        "Enviei a lista atualizada.",
        "Sessão de fotos externas confirmada no parque.",
    };
    static const std::vector<std::string_view> finance = {
        "Relatório de repasses de novembro pronto.", "Três contratos com parcelas em atraso.",
        "Vou ligar para os responsáveis hoje.",      "O fornecedor do buffet mandou a nota fiscal.",
        "Pagamento agendado para dia 10.",           "Fechamento do mês na sexta.",
    };
    static const std::vector<std::string_view> chat = {
        "Oi! Tudo bem?",
        "Tudo ótimo, e com você?",
        "Conseguiu ver aquele contrato?",
        "Vi sim, está tudo certo.",
        "Valeu! [anim:thumbs-up]",
        "Amanhã conversamos melhor.",
        "Combinado.",
        "Me avisa quando chegar.",
    };
    if (conversation.name == "geral") return general;
    if (conversation.name == "atendimento") return service_desk;
    if (conversation.name == "eventos-e-estudio") return studio;
    if (conversation.name == "financeiro") return finance;
    return chat;
}

// The name is tested before the type, so "geral" gets 90 messages and not the 50 of other
// channels. Counts exceed the scripts' lengths, so lines repeat: 90 messages over 16 lines make
// five full rounds and ten lines more.
std::size_t count_for(const ConversationInfo& conversation) {
    if (conversation.name == "geral") return 90;
    if (conversation.type == ConversationType::Channel) return 50;
    if (conversation.type == ConversationType::Group) return 40;
    return 24;
}

const std::vector<std::string_view> kReactions = {"👍", "🎉", "❤️", "😂", "👏"};

// Adds a shared picture to the message.
void attach_picture(AttachmentRepository& attachments, storage::BlobStore& blobs, std::int64_t message_id,
                    std::int64_t conversation_id) {
    constexpr std::uint32_t kWidth = 160;
    constexpr std::uint32_t kHeight = 100;
    const auto picture = demo_picture_png(kWidth, kHeight);
    // The width and height stored are the same constants the picture was drawn with, and the size
    // is that of the encoded PNG, so the record agrees with the blob.
    attachments.add_attachment({.message_id = message_id,
                                .conversation_id = conversation_id,
                                .token = random_token(),
                                .blob_key = blobs.put_bytes(picture),
                                .name = "previa-convite.png",
                                .content_type = "image/png",
                                .size = static_cast<std::int64_t>(picture.size()),
                                .width = kWidth,
                                .height = kHeight});
}

}  // namespace

std::size_t seed_demo_messages(storage::Database& db, storage::BlobStore& blobs) {
    ConversationRepository conversations(db);
    MemberRepository members(db);
    MessageRepository messages(db);
    ReactionRepository reactions(db);
    AttachmentRepository attachments(db);
    if (messages.has_messages()) return 0;

    // One transaction: all or nothing, and far quicker than one per message.
    return db.write([&](storage::Connection&) {
        std::size_t added = 0;
        const auto start = now_ms() - kSpanDays * 24 * 60 * kMinute;
        for (const auto& conversation : conversations.all()) {
            const auto people = members.member_ids(conversation.id);
            // Without members there is nobody to write, and the author's index below would be a
            // remainder by zero.
            if (people.empty()) continue;
            const auto& lines = lines_for(conversation);
            const auto count = count_for(conversation);
            // Dividing by count + 1 leaves one free step before now. With 24 messages the step is
            // 518,400,000 / 25 = 20,736,000 ms, about 5 h 45 min, so the last one lies hours in
            // the past. The extra 0 to 10 minutes added to a message's time stay well below the
            // smallest step, about 95 minutes for 90 messages, so times still rise with i.
            const auto step = (now_ms() - start) / static_cast<std::int64_t>(count + 1);
            std::vector<std::int64_t> ids;
            for (std::size_t i = 0; i < count; ++i) {
                // Runs once, just before the second to last insert: with 24 messages at i = 22,
                // when 22 are stored. Moving it after the insert would leave only one message
                // unread.
                if (i + kLeftUnread == count) {
                    for (const auto person : people) members.mark_read(conversation.id, person);
                }
                // Steps through the members by seven, shifted by the conversation's id so that
                // conversations don't all open with the same position. With five members and id 3,
                // the first indexes are 3, 0, 2 and 4.
                const auto author = people[(i * 7 + conversation.id) % people.size()];
                const std::string_view line = lines[i % lines.size()];
                NewMessage message{.conversation_id = conversation.id,
                                   .author_id = author,
                                   .text = std::string(line),
                                   .created_at = start + step * static_cast<std::int64_t>(i + 1) +
                                                 static_cast<std::int64_t>(i * 37 % 11) * kMinute};
                // The current id is not in ids yet, so this answers the message three places back:
                // message 4 replies to message 1, message 13 to message 10. The size test keeps
                // the unsigned subtraction from wrapping.
                if (i % 9 == 4 && ids.size() >= 3) message.reply_to_id = ids[ids.size() - 3];
                // Mentions need at least three members, so a conversation between two people has
                // none.
                if (i % 13 == 6 && people.size() > 2) message.mention_ids = {people[(i + 1) % people.size()]};
                const auto id = messages.insert(message);
                ids.push_back(id);
                if (i % 5 == 2) {
                    // Tries one to three reactions: three at i = 2, two at i = 7, one at i = 12.
                    // Bounding r by the number of members keeps the reactors distinct, and
                    // consecutive emoji differ as well, so toggle is not called twice for the same
                    // person and emoji on a message. The author's turn is skipped, not passed on,
                    // so fewer may be added.
                    for (std::size_t r = 0; r < 1 + i % 3 && r < people.size(); ++r) {
                        const auto reactor = people[(i + r + 1) % people.size()];
                        if (reactor != author)
                            reactions.toggle(id, reactor,
                                             std::string(kReactions[(i + r) % kReactions.size()]));
                    }
                }
                // Tied to the wording of the fifth studio line; rewording it there stops the
                // pictures. In a channel with 50 messages it matches at i = 4, 14, 24, 34 and 44.
                if (line.starts_with("Prévia do convite"))
                    attach_picture(attachments, blobs, id, conversation.id);
                // Index 1 is the reminder about the graduation ceremony, the second line of the
                // general script.
                if (conversation.name == "geral" && i == 1) messages.set_pinned(id, true);
                ++added;
            }
        }
        return added;
    });
}

}  // namespace korvel::seed
