import { chatModule } from '../messaging/list/manifest';
import { teamsModule } from '../messaging/teams/manifest';
import type { ModuleManifest } from '../workspace/moduleManifest';
import { tasksModule } from '../planning/tasks/manifest';
import { peopleModule } from '../workspace/people/manifest';
import { activityModule } from './activity/manifest';
import { adminModule } from './admin/manifest';
import { agendaModule } from './agenda/manifest';
import { atendimentoModule } from './atendimento/manifest';
import { callsModule } from '../calls/manifest';
import { estudioModule } from './estudio/manifest';
import { filesModule } from './files/manifest';
import { formandosModule } from './formandos/manifest';
import { meetingsModule } from './meetings/manifest';
import { officeModule } from './office/manifest';
import { supportModule } from './support/manifest';
import { whiteboardModule } from './whiteboard/manifest';

/** Every module the shell offers, one line each; the rail orders them by their manifests. */
export const MODULES: readonly ModuleManifest[] = [
  activityModule,
  chatModule,
  atendimentoModule,
  teamsModule,
  callsModule,
  meetingsModule,
  filesModule,
  peopleModule,
  tasksModule,
  whiteboardModule,
  officeModule,
  supportModule,
  agendaModule,
  estudioModule,
  formandosModule,
  adminModule,
];
