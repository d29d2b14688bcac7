import { useState } from 'react';
import logoUrl from '../assets/logo.svg';
import { dragRegionHandlers } from '../desktop/dragRegion';
import { WindowControls } from '../desktop/WindowControls';
import type { User } from './records';
import { CredentialsStage, type PendingSecondFactor } from './CredentialsStage';
import { SecondFactorStage } from './SecondFactorStage';
import { useRotatingTagline } from './taglines';
import './SignInScreen.css';

interface Props {
  onSignedIn: (user: User) => void;
}

export function SignInScreen({ onSignedIn }: Props) {
  const tagline = useRotatingTagline();
  const [secondFactor, setSecondFactor] = useState<PendingSecondFactor | null>(null);
  return (
    <div className="signin">
      <div className="signin-drag" {...dragRegionHandlers(false)}>
        <WindowControls maximize={false} />
      </div>
      <section className="signin-hero">
        <div className="signin-glow signin-glow-a" aria-hidden="true" />
        <div className="signin-glow signin-glow-b" aria-hidden="true" />
        <div className="signin-hero-content">
          <img className="signin-hero-logo" src={logoUrl} alt="" width={72} height={72} />
          <p key={tagline} className="signin-tagline" aria-live="polite">
            {tagline}
          </p>
        </div>
      </section>
      <main className="signin-panel">
        <div className="signin-card">
          <div className="signin-brand">
            <img src={logoUrl} alt="" width={36} height={36} />
            <span>Korvel</span>
          </div>
          {/* Kept mounted so that coming back finds the e-mail and password as they were typed. */}
          <div hidden={secondFactor !== null}>
            <CredentialsStage onSignedIn={onSignedIn} onSecondFactor={setSecondFactor} />
          </div>
          {secondFactor && (
            <SecondFactorStage
              pending={secondFactor}
              onSignedIn={onSignedIn}
              onBack={() => setSecondFactor(null)}
            />
          )}
        </div>
      </main>
    </div>
  );
}
