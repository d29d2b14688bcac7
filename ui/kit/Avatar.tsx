import { useState } from 'react';
import type { User } from '../service/records';
import { gradientFor, presenceDotSize, validSrc } from './avatarLook';
import './Avatar.css';

interface Props {
  user: Pick<User, 'id' | 'name' | 'initials' | 'avatar' | 'presence'>;
  size?: number;
  presence?: boolean;
  square?: boolean;
}

/** A person's picture, or initials on their gradient, with the presence dot. */
export function Avatar({ user, size = 38, presence = true, square = false }: Props) {
  const [broken, setBroken] = useState(false);
  const src = broken ? undefined : validSrc(user.avatar);
  const [from, to] = gradientFor(user.id || user.name);
  const dot = presenceDotSize(size);
  return (
    <span
      className={`avatar${square ? ' avatar-square' : ''}`}
      style={{ width: size, height: size }}
      aria-hidden="true"
    >
      {src ? (
        <img
          src={src}
          alt=""
          width={size}
          height={size}
          onError={() => {
            setBroken(true);
          }}
        />
      ) : (
        // Drawn by CSS from the attribute: the initials are decoration, never part of a button's name.
        <span
          className="avatar-initials"
          data-initials={user.initials ?? ''}
          style={{
            background: `linear-gradient(150deg, ${from}, ${to})`,
            fontSize: 0.4 * size,
          }}
        />
      )}
      {presence && (
        <span
          className={`avatar-dot presence-${user.presence}`}
          style={{ width: dot, height: dot }}
        />
      )}
    </span>
  );
}
