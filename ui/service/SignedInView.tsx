import { TitleBar } from '../desktop/TitleBar';
import type { User } from './records';
import './SignedInView.css';

interface Props {
  user: User;
  onSignOut: () => void;
}

/** What a signed-in window shows until the workspace takes its place. */
export function SignedInView({ user, onSignOut }: Props) {
  return (
    <div className="signed-in">
      <TitleBar />
      <main className="signed-in-body">
        <div className="signed-in-card">
          <div className="signed-in-avatar" aria-hidden="true">
            {user.initials ?? user.name.slice(0, 1)}
          </div>
          <strong data-testid="signed-in-user">{user.name}</strong>
          {user.email && <span className="signed-in-email">{user.email}</span>}
          <button type="button" className="btn" onClick={onSignOut}>
            Sair da conta
          </button>
        </div>
      </main>
    </div>
  );
}
