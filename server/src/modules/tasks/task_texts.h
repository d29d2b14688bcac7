/*
 * Holds the Portuguese sentences shown to people when a task request is refused, for bad input, a
 * missing task or person, or a lack of rights.
 */
#pragma once

#include <string_view>

// What the task routes answer people.
namespace korvel::tasks::texts {

// The limits in the next two texts, 240 and 10000, are written out by hand, so they must be edited
// whenever the enforced limits change.
inline constexpr std::string_view kTitleRequired = "Informe o título da tarefa.";
inline constexpr std::string_view kTitleTooLong = "O título da tarefa deve ter no máximo 240 caracteres.";
inline constexpr std::string_view kDescriptionTooLong =
    "A descrição da tarefa deve ter no máximo 10000 caracteres.";
inline constexpr std::string_view kInvalidText = "O texto da tarefa contém caracteres inválidos.";
inline constexpr std::string_view kInvalidStatus = "Status de tarefa inválido.";
inline constexpr std::string_view kInvalidPriority = "Prioridade de tarefa inválida.";
inline constexpr std::string_view kInvalidDueAt = "Prazo da tarefa inválido.";
inline constexpr std::string_view kInvalidAssignee = "Responsável inválido.";
inline constexpr std::string_view kAssigneeNotFound = "Responsável não encontrado.";
inline constexpr std::string_view kInvalidSource = "Conversa ou mensagem de origem inválida.";
inline constexpr std::string_view kTaskNotFound = "Tarefa não encontrada.";
// Names the same three groups that may_change accepts; keep the two in step.
inline constexpr std::string_view kMayNotChange =
    "Só administradores, quem criou a tarefa ou o responsável por ela podem alterá-la.";
// Narrower than the rule for changes: administrators and the assignee are not mentioned here.
inline constexpr std::string_view kOnlyCreatorDeletes = "Só quem criou a tarefa pode excluí-la.";

}  // namespace korvel::tasks::texts
