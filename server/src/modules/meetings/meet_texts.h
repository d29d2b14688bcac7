#pragma once

#include <string_view>

// What a user may read when a meeting room is refused.
namespace korvel::meetings::texts {

inline constexpr std::string_view kInvalidRoomKey = "Chave de sala inválida.";
inline constexpr std::string_view kNotConversationMember = "Você não participa desta conversa.";
inline constexpr std::string_view kUnknownRoom = "Sala de reunião não encontrada.";
inline constexpr std::string_view kInvalidJoin = "Pedido de entrada inválido.";
inline constexpr std::string_view kNotYourName = "O nome informado não é o desta conta.";
inline constexpr std::string_view kNotInvited = "Você não foi convidado para esta sala.";
// The name of a meeting's chat when the meeting has no title.
inline constexpr std::string_view kDefaultChatName = "Reunião";
inline constexpr std::string_view kJoinSuperseded = "Entrada substituída por outra mais recente.";

}  // namespace korvel::meetings::texts
