import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { installFakeHost } from '../testing/fakeHost';
import { ErrorBoundary } from './ErrorBoundary';
import { TitleBar } from './TitleBar';
import { WindowControls } from './WindowControls';

describe('TitleBar', () => {
  it.each([
    ['Minimizar', 'minimize'],
    ['Maximizar', 'toggle_maximize'],
    ['Fechar', 'close'],
  ])('"%s" asks the host to %s', (label, action) => {
    const host = installFakeHost({ window_action: () => null });
    render(<TitleBar />);
    fireEvent.click(screen.getByRole('button', { name: label }));
    expect(host.call).toHaveBeenCalledWith('window_action', { action });
  });

  it('drags and maximizes from the strip but not from its controls', () => {
    const host = installFakeHost({ window_action: () => null });
    const onSearch = vi.fn();
    render(<TitleBar onSearch={onSearch} />);
    fireEvent.mouseDown(screen.getByRole('banner'), { button: 0, detail: 1 });
    fireEvent.doubleClick(screen.getByRole('banner'));
    fireEvent.mouseDown(screen.getByTitle('Buscar (⌘K)'), { button: 0, detail: 1 });
    fireEvent.click(screen.getByTitle('Buscar (⌘K)'));
    const actions = host.call.mock.calls.filter(([command]) => command === 'window_action');
    expect(actions).toEqual([
      ['window_action', { action: 'start_drag' }],
      ['window_action', { action: 'toggle_maximize' }],
    ]);
    expect(onSearch).toHaveBeenCalledTimes(1);
  });

  it('shows no window buttons outside the host, and the sign-in set has no "Maximizar"', () => {
    const { unmount } = render(<TitleBar />);
    expect(screen.getByRole('banner')).toBeInTheDocument();
    expect(screen.queryAllByRole('button')).toEqual([]);
    unmount();

    installFakeHost({ window_action: () => null });
    render(<WindowControls maximize={false} />);
    expect(screen.queryByRole('button', { name: 'Maximizar' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Minimizar' })).toBeInTheDocument();
    expect(() => fireEvent.click(screen.getByRole('button', { name: 'Fechar' }))).not.toThrow();
  });
});

describe('ErrorBoundary', () => {
  it('replaces a failed render with the recovery card', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    function Broken(): never {
      throw new Error('quebrou');
    }
    render(
      <ErrorBoundary>
        <Broken />
      </ErrorBoundary>,
    );
    expect(screen.getByRole('heading')).toHaveTextContent('Não foi possível exibir esta tela');
    expect(
      screen.getByText(
        'Seus dados não foram alterados. Recarregue o comunicador para tentar novamente.',
      ),
    ).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Recarregar' })).toBeInTheDocument();
  });
});
