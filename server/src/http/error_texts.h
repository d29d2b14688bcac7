/*
 * Holds the Portuguese sentences that error answers carry, as compile-time views over string
 * literals. The literals last as long as the program, so a view of them never dangles. Accented
 * letters take more than one byte in UTF-8, so size() can exceed the number of letters shown.
 */
#pragma once

#include <string_view>

// The error texts users may see, in one place so every answer says the same thing.
namespace korvel::http::texts {

inline constexpr std::string_view kSessionExpired = "Sessão expirada. Entre novamente.";
inline constexpr std::string_view kNotFound = "Recurso não encontrado.";
inline constexpr std::string_view kMethodNotAllowed = "Método não permitido.";
inline constexpr std::string_view kInvalidBody = "Corpo da requisição inválido.";
inline constexpr std::string_view kInternalError = "Erro interno do servidor.";
// Goes out with status 403 when a preflight's origin is absent or not on the list.
inline constexpr std::string_view kOriginNotAllowed = "Origem não permitida.";
inline constexpr std::string_view kBadRequest = "Requisição inválida.";
inline constexpr std::string_view kBodyTooLarge = "Corpo da requisição muito grande.";
inline constexpr std::string_view kHeadersTooLarge = "Cabeçalhos da requisição muito grandes.";
// Names both fields, so the answer doesn't tell which one was wrong.
inline constexpr std::string_view kInvalidCredentials = "E-mail ou senha inválidos.";
inline constexpr std::string_view kMissingCredentials = "Informe e-mail e senha.";
inline constexpr std::string_view kJsonRequired = "O corpo da requisição deve ser JSON (application/json).";
// Speaks of minutes where kTooManyActions speaks of seconds; a change to either limit may need new
// wording.
inline constexpr std::string_view kTooManyAttempts =
    "Muitas tentativas de entrada. Aguarde alguns minutos e tente novamente.";
inline constexpr std::string_view kForbidden = "Você não tem permissão para acessar este recurso.";
inline constexpr std::string_view kTooManyActions =
    "Muitas ações em pouco tempo. Aguarde alguns segundos e tente novamente.";
inline constexpr std::string_view kServerBusy = "Servidor ocupado. Tente novamente em instantes.";
inline constexpr std::string_view kInvalidId = "Identificador inválido.";
inline constexpr std::string_view kInvalidLimit = "Limite inválido.";
inline constexpr std::string_view kRangeNotSatisfiable = "O intervalo pedido está fora do arquivo.";

}  // namespace korvel::http::texts
