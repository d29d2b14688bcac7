import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { failWith, installFakeHost } from '../testing/fakeHost';
import { UPDATE_CHECK_INTERVAL_MS, UpdateBanner } from './UpdateBanner';
import { CHECK_UPDATE_EVENT } from './updates';

const OFFER = { version: '0.4.0', currentVersion: '0.3.8', notes: 'N'.repeat(120) };

/** A host whose installation waits for the test to send progress and finish it. */
function hostOffering(offer: object | null) {
  let finish: (error?: Error) => void = () => undefined;
  const host = installFakeHost({
    check_update: () => offer,
    download_and_install_update: () =>
      new Promise((resolve, reject) => {
        finish = (error) => (error ? reject(error) : resolve(null));
      }),
    relaunch_app: () => null,
  });
  const progress = (event: string, data?: object) =>
    act(async () => host.emit('korvel://update-progress', { event, data }));
  return { host, progress, finish: (error?: Error) => act(async () => finish(error)) };
}

const settle = () => act(async () => vi.advanceTimersByTimeAsync(0));
const askForCheck = () => act(async () => void window.dispatchEvent(new Event(CHECK_UPDATE_EVENT)));

describe('UpdateBanner', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('stays hidden when a background check finds the running version, and says so when asked', async () => {
    const { host } = hostOffering(null);
    const { container } = render(<UpdateBanner />);
    await settle();
    expect(container).toBeEmptyDOMElement();

    await askForCheck();
    expect(screen.getByText('Você está na versão mais recente.')).toBeInTheDocument();
    await act(async () => vi.advanceTimersByTimeAsync(4000));
    expect(container).toBeEmptyDOMElement();
    expect(host.call.mock.calls.filter(([c]) => c === 'check_update')).toHaveLength(2);
  });

  it('downloads with a percentage, installs and offers the restart', async () => {
    const { host, progress, finish } = hostOffering(OFFER);
    render(<UpdateBanner />);
    await settle();
    expect(screen.getByText('Atualização disponível · v0.4.0')).toBeInTheDocument();
    expect(screen.getByText('N'.repeat(90))).toBeInTheDocument();

    fireEvent.click(screen.getByRole('button', { name: 'Atualizar' }));
    await settle();
    await progress('Started', { contentLength: 200 });
    await progress('Progress', { chunkLength: 50 });
    expect(screen.getByText('Baixando… 25%')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Dispensar' })).toBeNull();
    await progress('Finished');
    expect(screen.getByText('Instalando…')).toBeInTheDocument();
    await finish();
    expect(screen.getByText('Atualização instalada')).toBeInTheDocument();
    expect(screen.getByText('Reinicie para concluir.')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Reiniciar agora' }));
    expect(host.call).toHaveBeenLastCalledWith('relaunch_app', undefined);
  });

  it('shows no percentage while the size is unknown', async () => {
    const { progress } = hostOffering({ version: '0.4.0', currentVersion: '0.3.8' });
    render(<UpdateBanner />);
    await settle();
    expect(screen.getByText('Uma nova versão do Korvel está pronta.')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Atualizar' }));
    await settle();
    await progress('Started', { contentLength: null });
    await progress('Progress', { chunkLength: 4096 });
    expect(screen.getByText((_, node) => node?.textContent === 'Baixando… ')).toBeInTheDocument();
  });

  it('reports a refused installation and retries with a check the user sees', async () => {
    const { host, progress, finish } = hostOffering(OFFER);
    render(<UpdateBanner />);
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Atualizar' }));
    await settle();
    await progress('Started', { contentLength: 10 });
    await finish(new Error('assinatura da atualização recusada'));
    expect(screen.getByText('Falha ao atualizar')).toBeInTheDocument();
    expect(screen.getByText('Tente novamente mais tarde.')).toBeInTheDocument();

    fireEvent.click(screen.getByRole('button', { name: 'Tentar novamente' }));
    await settle();
    expect(host.call.mock.calls.filter(([c]) => c === 'check_update')).toHaveLength(2);
    expect(screen.getByText('Atualização disponível · v0.4.0')).toBeInTheDocument();
  });

  it('hides when dismissed until a later periodic check finds the update again', async () => {
    hostOffering(OFFER);
    const { container } = render(<UpdateBanner />);
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Dispensar' }));
    expect(container).toBeEmptyDOMElement();
    await act(async () => vi.advanceTimersByTimeAsync(UPDATE_CHECK_INTERVAL_MS));
    expect(screen.getByText('Atualização disponível · v0.4.0')).toBeInTheDocument();
  });

  it('runs one check for two quick requests, and shows a failed one the user asked for', async () => {
    let answer: (value: unknown) => void = () => undefined;
    const host = installFakeHost({
      check_update: () => new Promise((resolve) => (answer = resolve)),
    });
    render(<UpdateBanner />);
    await settle();
    answer(null);
    await settle();
    await askForCheck();
    await askForCheck();
    expect(screen.getByText('Verificando atualizações…')).toBeInTheDocument();
    expect(host.call.mock.calls.filter(([c]) => c === 'check_update')).toHaveLength(2);

    vi.mocked(host.call).mockImplementation(failWith('falha ao verificar atualizações') as never);
    await act(async () => answer(null));
    await act(async () => vi.advanceTimersByTimeAsync(4000));
    await askForCheck();
    expect(screen.getByText('Falha ao atualizar')).toBeInTheDocument();
  });
});
