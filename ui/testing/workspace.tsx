import { render } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { ReactNode } from 'react';
import { vi } from 'vitest';
import { DEFAULT_CONFIG } from '../desktop/config';
import type { User } from '../service/records';
import { AppProvider } from '../workspace/AppProvider';
import { fakeService, type Reply } from './fakeService';

export const ANA: User = {
  id: '1',
  name: 'Ana Lima',
  email: 'ana@demo.korvel.test',
  role: 'Coordenadora',
  department: 'Eventos',
  presence: 'available',
  roles: [],
};

/** What a signed-in window asks for at start, answered quietly. */
const WORKSPACE_ROUTES: Record<string, Reply> = {
  'GET /api/korvel/users': { status: 200, body: [ANA] },
  'GET /api/korvel/teams': { status: 200, body: [] },
  'GET /api/korvel/channels': { status: 200, body: [] },
  'GET /api/korvel/preferences': { status: 200, body: {} },
  'POST /api/korvel/preferences': { status: 204 },
  'GET /api/korvel/agenda': { status: 200, body: { events: [], canViewPublic: false } },
};

/** Renders `ui` inside a workspace store signed in as `me`, with the service faked by route. */
export function renderInWorkspace(
  ui: ReactNode,
  routes: Record<string, Reply | ((body: unknown) => Reply)> = {},
  me: User = ANA,
) {
  const fetchMock = fakeService({ ...WORKSPACE_ROUTES, ...routes });
  const user = userEvent.setup();
  render(
    <AppProvider me={me} config={{ ...DEFAULT_CONFIG }} onSignOut={vi.fn()}>
      {ui}
    </AppProvider>,
  );
  return { user, fetchMock };
}
