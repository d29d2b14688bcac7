import { fireEvent, render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { Avatar } from './Avatar';
import { gradientFor, GRADIENTS, presenceDotSize, validSrc } from './avatarLook';

const ANA = { id: 'u1', name: 'Ana Lima', initials: 'AL', presence: 'busy' } as const;

describe('validSrc', () => {
  it.each([
    ['null', undefined],
    [' undefined ', undefined],
    ['', undefined],
    ['/relative.png', undefined],
    [' HTTPS://cdn/a.png ', 'HTTPS://cdn/a.png'],
    ['data:image/png;base64,AA', 'data:image/png;base64,AA'],
  ])('%j → %j', (address, expected) => {
    expect(validSrc(address)).toBe(expected);
  });
});

describe('Avatar', () => {
  it('shows initials for the picture address "null", on the gradient of the id', () => {
    const { container } = render(<Avatar user={{ ...ANA, avatar: 'null' }} />);
    expect(container.querySelector('img')).toBeNull();
    const initials = container.querySelector('.avatar-initials');
    expect(initials).toHaveAttribute('data-initials', 'AL');
    const [from, to] = gradientFor('u1');
    expect(initials).toHaveStyle({ background: `linear-gradient(150deg, ${from}, ${to})` });
  });

  it('falls back to initials for good when the picture fails to load', () => {
    const { container, rerender } = render(<Avatar user={{ ...ANA, avatar: 'https://x/a.png' }} />);
    fireEvent.error(container.querySelector('img') as HTMLImageElement);
    rerender(<Avatar user={{ ...ANA, avatar: 'https://x/b.png' }} />);
    expect(container.querySelector('img')).toBeNull();
  });

  it('hashes like h × 31 + c in 32 bits and sizes the dot from the avatar', () => {
    // "a" → 97, "ab" → 97 × 31 + 98 = 3105; a long key wraps to a negative number.
    expect(gradientFor('a')).toBe(GRADIENTS[97 % 7]);
    expect(gradientFor('ab')).toBe(GRADIENTS[3105 % 7]);
    expect(GRADIENTS).toContain(gradientFor('x'.repeat(40)));
    expect([20, 38, 52].map(presenceDotSize)).toEqual([9, 10, 14]);
  });
});
