import { act, render } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { AnimatedEmoji } from './AnimatedEmoji';
import { LottieIcon } from './LottieIcon';

interface FakeItem {
  totalFrames: number;
  listeners: Map<string, () => void>;
  addEventListener: (name: string, callback: () => void) => void;
  removeEventListener: () => void;
  goToAndPlay: ReturnType<typeof vi.fn>;
  goToAndStop: ReturnType<typeof vi.fn>;
  setLoop: ReturnType<typeof vi.fn>;
  destroy: ReturnType<typeof vi.fn>;
}

const loaded: { options: { autoplay: boolean; loop: boolean }; item: FakeItem }[] = [];

vi.mock('lottie-web/build/player/lottie_light', () => ({
  default: {
    loadAnimation: (options: { autoplay: boolean; loop: boolean }) => {
      let destroyed = false;
      const item: FakeItem = {
        totalFrames: 60,
        listeners: new Map(),
        addEventListener: (name, callback) => {
          if (destroyed) throw new TypeError('listener added to a destroyed animation');
          item.listeners.set(name, callback);
        },
        // Like the player: a destroyed animation has no listener table left.
        removeEventListener: () => {
          if (destroyed) throw new TypeError('listener removed from a destroyed animation');
        },
        goToAndPlay: vi.fn(),
        goToAndStop: vi.fn(),
        setLoop: vi.fn(),
        destroy: vi.fn(() => {
          destroyed = true;
        }),
      };
      loaded.push({ options, item });
      return item;
    },
  },
}));

async function settle() {
  await act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

async function domLoaded() {
  await settle();
  act(() => loaded.at(-1)?.item.listeners.get('DOMLoaded')?.());
}

describe('AnimatedEmoji', () => {
  it('runs by itself and loops when no play is given', async () => {
    loaded.length = 0;
    const { getByRole } = render(<AnimatedEmoji slug="balloon-2" size={52} />);
    await settle();
    expect(loaded[0].options).toMatchObject({ autoplay: true, loop: true });
    expect(getByRole('img', { name: 'Balloon -2' })).toHaveStyle({ width: '52px' });
  });

  it('in controlled mode rests on the last frame and plays from frame 0 while play is on', async () => {
    loaded.length = 0;
    const view = render(<AnimatedEmoji slug="balloon-2" play={false} />);
    await domLoaded();
    const { item, options } = loaded[0];
    expect(options.autoplay).toBe(false);
    expect(item.goToAndStop).toHaveBeenLastCalledWith(59, true);
    view.rerender(<AnimatedEmoji slug="balloon-2" play />);
    expect(item.goToAndPlay).toHaveBeenLastCalledWith(0, true);
    view.rerender(<AnimatedEmoji slug="balloon-2" play={false} />);
    expect(item.goToAndStop).toHaveBeenCalledTimes(2);
  });

  it('draws nothing for a slug that is not packaged', () => {
    const { container } = render(<AnimatedEmoji slug="nao-existe" />);
    expect(container).toBeEmptyDOMElement();
  });
});

describe('LottieIcon', () => {
  it('resolves aliases, and parks on the last frame (out point minus in point minus one)', async () => {
    loaded.length = 0;
    render(<LottieIcon name=" Typing " />);
    await domLoaded();
    const { item } = loaded[0];
    act(() => item.listeners.get('complete')?.());
    expect(item.goToAndStop).toHaveBeenLastCalledWith(59, true);
  });

  it('replays while play is on, and unmounts cleanly once loaded', async () => {
    loaded.length = 0;
    const view = render(<LottieIcon name="typing" play loop />);
    await domLoaded();
    const { item } = loaded[0];
    expect(item.setLoop).toHaveBeenLastCalledWith(true);
    act(() => item.listeners.get('complete')?.());
    expect(item.goToAndPlay).toHaveBeenLastCalledWith(0, true);
    expect(() => view.unmount()).not.toThrow();
    expect(item.destroy).toHaveBeenCalledTimes(1);
  });

  it('draws nothing for an unknown name', () => {
    const { container } = render(<LottieIcon name="nada" />);
    expect(container).toBeEmptyDOMElement();
  });
});
