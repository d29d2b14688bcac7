import { fireEvent, screen } from '@testing-library/react';
import { Profiler } from 'react';
import { describe, expect, it } from 'vitest';
import { BRUNO } from '../../testing/fakeService';
import { renderInWorkspace } from '../../testing/workspace';
import { useActions, useNavigation, useSession } from '../AppProvider';

function Theme() {
  const theme = useSession((state) => state.config.theme);
  return <p>tema {theme}</p>;
}

function Palette() {
  const open = useNavigation((state) => state.paletteOpen);
  return <p>paleta {open ? 'aberta' : 'fechada'}</p>;
}

/** One button per change, each in another part of the workspace. */
function Changes() {
  const actions = useActions();
  const changes: [string, () => void][] = [
    ['abrir paleta', () => actions.setPaletteOpen(true)],
    ['juntar pessoa', () => actions.mergeUsers([{ ...BRUNO }])],
    ['ir a pessoas', () => actions.setModule('people')],
    ['sem sons', () => actions.updateConfig({ soundEnabled: false })],
    ['tema claro', () => actions.updateConfig({ theme: 'light' })],
  ];
  return changes.map(([label, change]) => (
    <button key={label} type="button" onClick={change}>
      {label}
    </button>
  ));
}

describe('selector hooks', () => {
  it('re-render a component only for the part of the state it reads', async () => {
    const renders = { theme: 0, palette: 0 };
    const count = (id: string) => {
      renders[id as keyof typeof renders] += 1;
    };
    renderInWorkspace(
      <>
        <Profiler id="theme" onRender={count}>
          <Theme />
        </Profiler>
        <Profiler id="palette" onRender={count}>
          <Palette />
        </Profiler>
        <Changes />
      </>,
    );
    await screen.findByText('paleta fechada');
    const after = (label: string) => {
      const before = { ...renders };
      fireEvent.click(screen.getByRole('button', { name: label }));
      return { theme: renders.theme - before.theme, palette: renders.palette - before.palette };
    };

    expect(after('abrir paleta')).toEqual({ theme: 0, palette: 1 });
    expect(screen.getByText('paleta aberta')).toBeInTheDocument();
    expect(after('juntar pessoa')).toEqual({ theme: 0, palette: 0 });
    expect(after('ir a pessoas')).toEqual({ theme: 0, palette: 0 });
    // Another setting of the same domain wakes the reader, but what it picks is unchanged.
    expect(after('sem sons')).toEqual({ theme: 0, palette: 0 });
    expect(after('tema claro')).toEqual({ theme: 1, palette: 0 });
    expect(screen.getByText('tema light')).toBeInTheDocument();
  });
});
