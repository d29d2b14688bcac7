/*
 * Holds the Portuguese answers of the conversation module as compile-time constants, so that a
 * wording is changed in one spot. They are views of string literals, valid for the whole run;
 * callers that need an owning string copy them, as the body readers do. The HTTP status is not
 * part of a text and is chosen where the text is used.
 */
#pragma once

#include <string_view>

#include "http/error_texts.h"

// What the conversation routes answer people, in one place.
namespace korvel::conversations::texts {

inline constexpr std::string_view kConversationNotFound = "Conversa não encontrada.";
inline constexpr std::string_view kNotAMember = "Você não participa desta conversa.";
inline constexpr std::string_view kMessageNotFound = "Mensagem não encontrada.";
inline constexpr std::string_view kNotTheAuthor = "Só quem escreveu a mensagem pode alterá-la.";
inline constexpr std::string_view kNotTheOwner = "Só o dono pode fazer esta alteração.";
inline constexpr std::string_view kTeamNotFound = "Equipe não encontrada.";
inline constexpr std::string_view kNotATeamMember = "Você não participa desta equipe.";
inline constexpr std::string_view kPrivateTeam = "Esta equipe é privada.";
inline constexpr std::string_view kPrivateChannel = "Este canal é privado: só entra quem for convidado.";
inline constexpr std::string_view kNotJoinable = "Só é possível entrar nos canais públicos de uma equipe.";
inline constexpr std::string_view kTakenOut =
    "Você foi removido deste canal. Peça a quem o gerencia para adicioná-lo de volta.";
inline constexpr std::string_view kOwnerStays = "O dono não sai da equipe; para encerrá-la, exclua a equipe.";
// Used with different statuses: create_dm answers 404 for an unknown person, create_group answers
// 400 when one of the listed people is unknown.
inline constexpr std::string_view kUserNotFound = "Pessoa não encontrada.";
inline constexpr std::string_view kEmptyMessage = "A mensagem está vazia.";
inline constexpr std::string_view kMessageTooLong = "A mensagem é longa demais.";
inline constexpr std::string_view kNameRequired = "Informe um nome.";
inline constexpr std::string_view kTooManyPeople = "Pessoas demais de uma vez.";
// Refers to the HTTP layer's text instead of repeating it, so an invalid id reads the same
// wherever it is detected.
inline constexpr std::string_view kInvalidId = http::texts::kInvalidId;
inline constexpr std::string_view kInvalidReply = "A mensagem respondida não está nesta conversa.";
inline constexpr std::string_view kInvalidEmoji = "Reação inválida.";
inline constexpr std::string_view kInvalidColor = "Cor inválida.";
inline constexpr std::string_view kNotAChannel = "Esta conversa não aceita esta alteração.";
// One text covers two causes, so the person is not told which of them applied.
inline constexpr std::string_view kInvalidAttachment = "Anexo inválido ou já usado.";
inline constexpr std::string_view kTooManyAttachments = "Anexos demais em uma mensagem.";
inline constexpr std::string_view kInvalidSchedule = "Data de agendamento inválida.";
inline constexpr std::string_view kScheduledNotFound = "Agendamento não encontrado.";
inline constexpr std::string_view kScheduledNotPending = "Este agendamento não pode mais ser cancelado.";
inline constexpr std::string_view kUploadTooLarge = "O arquivo excede o limite permitido.";
inline constexpr std::string_view kUnreadableQuery = "Texto de busca inválido.";
inline constexpr std::string_view kStorageFull =
    "Você atingiu o limite de armazenamento de arquivos. Apague mensagens com anexos para liberar espaço.";
inline constexpr std::string_view kUploadInvalid = "Endereço de envio inválido ou expirado.";
inline constexpr std::string_view kFileNotFound = "Arquivo não encontrado.";
// The number is part of the wording and does not follow a limit defined elsewhere; keep the two in
// step.
inline constexpr std::string_view kQueryTooShort = "Digite ao menos 2 caracteres.";

}  // namespace korvel::conversations::texts
