#pragma once

#include <array>
#include <string_view>

namespace korvel::accounts {

// The permission keys; a user's `permissions` hold some of them. The client knows the screen keys; the
// service alone checks the others.
namespace permission {
inline constexpr std::string_view kAtendimento = "Screen:Atendimento:View";
inline constexpr std::string_view kSuporte = "Screen:Suporte:View";
inline constexpr std::string_view kBaseConhecimento = "Screen:BaseConhecimento:View";
inline constexpr std::string_view kAgendaView = "Screen:Agenda:View";
inline constexpr std::string_view kEstudioView = "Screen:Estudio:View";
inline constexpr std::string_view kEstudioHorarioLivre = "estudio:horario_livre";
inline constexpr std::string_view kFormandosView = "Screen:Formandos:View";
inline constexpr std::string_view kAtendimentoFormandosView = "Screen:AtendimentoFormandos:View";
inline constexpr std::string_view kAtendimentoFormandosManage = "Screen:AtendimentoFormandos:Manage";
// Administering people's accounts: taking a lost second factor off, for one.
inline constexpr std::string_view kContasAdministrar = "contas:administrar";
}  // namespace permission

inline constexpr std::array<std::string_view, 10> kAllPermissions{
    permission::kAtendimento,
    permission::kSuporte,
    permission::kBaseConhecimento,
    permission::kAgendaView,
    permission::kEstudioView,
    permission::kEstudioHorarioLivre,
    permission::kFormandosView,
    permission::kAtendimentoFormandosView,
    permission::kAtendimentoFormandosManage,
    permission::kContasAdministrar,
};

inline constexpr std::string_view kAdminRole = "admin";

}  // namespace korvel::accounts
