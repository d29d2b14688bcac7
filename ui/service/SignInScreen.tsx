import type { ComponentType } from 'react';
import logoUrl from '../assets/logo.svg';
import { dragRegionHandlers } from '../desktop/dragRegion';
import { WindowControls } from '../desktop/WindowControls';
import type { User } from './records';
import { CodeChannelStage } from './CodeChannelStage';
import { CodeIdentifierStage } from './CodeIdentifierStage';
import { CodeVerifyStage } from './CodeVerifyStage';
import { CredentialsStage } from './CredentialsStage';
import { RecoveryStage } from './RecoveryStage';
import { SecondFactorStage } from './SecondFactorStage';
import type { SignInStage } from './signInMachine';
import type { StageProps } from './stageProps';
import { useRotatingTagline } from './taglines';
import { useSignIn } from './useSignIn';
import './SignInScreen.css';

const STAGES: Record<SignInStage, ComponentType<StageProps>> = {
  credentials: CredentialsStage,
  'code-id': CodeIdentifierStage,
  'code-channel': CodeChannelStage,
  'code-verify': CodeVerifyStage,
  '2fa': SecondFactorStage,
  forgot: RecoveryStage,
};

interface Props {
  onSignedIn: (user: User) => void;
}

export function SignInScreen({ onSignedIn }: Props) {
  const tagline = useRotatingTagline();
  const { state, actions } = useSignIn(onSignedIn);
  const Stage = STAGES[state.stage];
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
          <Stage state={state} actions={actions} />
        </div>
      </main>
    </div>
  );
}
