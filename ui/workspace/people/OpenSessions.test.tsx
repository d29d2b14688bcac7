import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { fakeService, sentRequests } from '../../testing/fakeService';
import { OpenSessions } from './OpenSessions';
import { deviceLabel } from './sessionDevice';

const HERE = {
  id: 'aaa',
  device:
    'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 QtWebEngine/6.4.2 Chrome/102.0 Safari/537.36',
  last_seen_at: Date.UTC(2026, 11, 16, 20, 0),
  current: true,
};
const PHONE = {
  id: 'bbb',
  device: 'Mozilla/5.0 (Linux; Android 14) AppleWebKit/537.36 Chrome/125.0 Mobile Safari/537.36',
  last_seen_at: Date.UTC(2026, 11, 15, 9, 30),
  current: false,
};
const OFFICE = {
  id: 'ccc',
  device: 'Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:128.0) Gecko/20100101 Firefox/128.0',
  last_seen_at: Date.UTC(2026, 11, 14, 12, 0),
  current: false,
};

/** A service whose session list shrinks as sessions are ended. */
function serviceWith(sessions: (typeof HERE)[]) {
  let open = [...sessions];
  return fakeService({
    'GET /api/membership/auth/sessions': () => ({ status: 200, body: { data: open } }),
    'POST /api/membership/auth/sessions/bbb/end': () => {
      open = open.filter((session) => session.id !== 'bbb');
      return { status: 200, body: { success: true } };
    },
    'POST /api/membership/auth/sessions/end-others': () => {
      open = open.filter((session) => session.current);
      return { status: 200, body: { success: true } };
    },
  });
}

describe('the open sessions of the profile', () => {
  it('marks this session, ends another one and lists again', async () => {
    const fetchMock = serviceWith([HERE, PHONE, OFFICE]);
    const user = userEvent.setup();
    render(<OpenSessions />);
    const list = await screen.findByRole('list');
    expect(within(list).getAllByRole('listitem')).toHaveLength(3);
    const here = within(list).getByText('Aplicativo Korvel no Linux').closest('li') as HTMLElement;
    expect(within(here).getByText('Esta sessão')).toBeInTheDocument();
    expect(within(here).queryByRole('button')).toBeNull();

    await user.click(screen.getByRole('button', { name: 'Encerrar Chrome no Android' }));
    await screen.findByText('Firefox no Windows');
    await expect.poll(() => screen.queryByText('Chrome no Android')).toBeNull();
    expect(sentRequests(fetchMock).map((r) => `${r.method} ${r.target}`)).toContain(
      'POST /api/membership/auth/sessions/bbb/end',
    );
  });

  it('ends every other session at once', async () => {
    serviceWith([HERE, PHONE, OFFICE]);
    const user = userEvent.setup();
    render(<OpenSessions />);
    await user.click(await screen.findByRole('button', { name: 'Encerrar todas as outras' }));
    await expect.poll(() => screen.queryAllByRole('listitem').length).toBe(1);
    expect(screen.queryByRole('button', { name: 'Encerrar todas as outras' })).toBeNull();
  });

  it('shows why a session could not be ended', async () => {
    fakeService({
      'GET /api/membership/auth/sessions': { status: 200, body: { data: [HERE, PHONE] } },
      'POST /api/membership/auth/sessions/bbb/end': {
        status: 404,
        body: { error: 'Sessão não encontrada.' },
      },
    });
    const user = userEvent.setup();
    render(<OpenSessions />);
    await user.click(await screen.findByRole('button', { name: 'Encerrar Chrome no Android' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Sessão não encontrada.');
  });
});

describe('deviceLabel', () => {
  it.each([
    [HERE.device, 'Aplicativo Korvel no Linux'],
    [PHONE.device, 'Chrome no Android'],
    [OFFICE.device, 'Firefox no Windows'],
    [
      'Mozilla/5.0 (Windows NT 10.0) AppleWebKit/537.36 Chrome/125.0 Safari/537.36 Edg/125.0',
      'Edge no Windows',
    ],
    [
      'Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 Safari/604.1',
      'Safari no iOS',
    ],
    ['curl/8.5.0', 'curl/8.5.0'],
    ['  ', 'Dispositivo desconhecido'],
  ])('names %s as %s', (userAgent, label) => {
    expect(deviceLabel(userAgent)).toBe(label);
  });
});
