import {
  Activity,
  Building2,
  Calendar,
  Camera,
  FileText,
  Folder,
  Info,
  LayoutGrid,
  MessageCircle,
  Phone,
  Settings,
  Users,
  UsersRound,
  Briefcase,
  type LucideIcon,
} from 'lucide-react';

export interface ModuleEntry {
  id: string;
  icon: LucideIcon;
  label: string;
}

/** The rail's modules in rail order. */
export const NAV: readonly ModuleEntry[] = [
  { id: 'activity', icon: Activity, label: 'Atividade' },
  { id: 'chat', icon: MessageCircle, label: 'Conversas' },
  { id: 'teams', icon: UsersRound, label: 'Equipes' },
  { id: 'calls', icon: Phone, label: 'Chamadas' },
  { id: 'meetings', icon: Calendar, label: 'Calendário' },
  { id: 'files', icon: Folder, label: 'Arquivos' },
  { id: 'people', icon: Users, label: 'Pessoas' },
  { id: 'tasks', icon: Briefcase, label: 'Trabalho' },
  { id: 'whiteboard', icon: LayoutGrid, label: 'Quadros' },
  { id: 'office', icon: FileText, label: 'Documentos' },
];

/** Modules offered only by the access rules. */
export const GATED: Readonly<Record<string, ModuleEntry>> = {
  atendimento_formandos: {
    id: 'atendimento_formandos',
    icon: Building2,
    label: 'Atendimento Formandos',
  },
  support: { id: 'support', icon: Info, label: 'Suporte' },
  agenda: { id: 'agenda', icon: Calendar, label: 'Agenda' },
  agenda_estudio: { id: 'agenda_estudio', icon: Camera, label: 'Agenda Estúdio' },
  formandos: { id: 'formandos', icon: Users, label: 'Formandos' },
  admin: { id: 'admin', icon: Settings, label: 'Administração' },
};
