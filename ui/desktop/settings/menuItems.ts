import type { User } from '../../service/records';
import { isModuleAvailable } from '../../workspace/access';

export const MENU_ITEMS: readonly { key: string; t: string; d: string }[] = [
  { key: 'activity', t: 'Atividade', d: 'Menções, respostas, reações e avisos.' },
  { key: 'teams', t: 'Equipes', d: 'Canais e equipes da organização.' },
  { key: 'tasks', t: 'Trabalho', d: 'Tarefas, mensagens salvas e agendadas.' },
  { key: 'calls', t: 'Chamadas', d: 'Histórico e início de chamadas.' },
  { key: 'meetings', t: 'Calendário', d: 'Reuniões e compromissos.' },
  { key: 'files', t: 'Arquivos', d: 'Arquivos compartilhados nas conversas.' },
  { key: 'people', t: 'Pessoas', d: 'Diretório de pessoas da organização.' },
  { key: 'whiteboard', t: 'Quadros', d: 'Quadros brancos individuais (whiteboard).' },
  { key: 'office', t: 'Office', d: 'Documentos e planilhas colaborativos.' },
  { key: 'admin', t: 'Administração', d: 'Políticas, moderação, auditoria e métricas.' },
  { key: 'support', t: 'Suporte', d: 'Atendimento online e chamados.' },
  { key: 'agenda', t: 'Agenda', d: 'Agenda de eventos da organização.' },
  { key: 'agenda_estudio', t: 'Agenda Estúdio', d: 'Agenda de sessões do estúdio.' },
  {
    key: 'formandos',
    t: 'Formandos',
    d: 'Gestão de formandos (cadastro, financeiro e mais).',
  },
  {
    key: 'atendimento_formandos',
    t: 'Atendimento Formandos',
    d: 'Mensagens que os formandos mandam para os setores da empresa.',
  },
];

/** The rows of modules this user may open, in display order. */
export function menuItemsFor(me: User) {
  return MENU_ITEMS.filter((item) => isModuleAvailable(item.key, me));
}
