import { Calendar, Phone, PhoneOff, Video, X } from 'lucide-react';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { closeWindow } from '../desktop/windowControl';
import { reminderCountdown } from './reminderCountdown';
import { emitToastAction, readToastParams, type ToastAction, type ToastParams } from './toasts';
import './MeetingToast.css';

/** A message toast left alone goes away by itself. */
export const MESSAGE_TOAST_MS = 7000;
const LEAVE_MS = 200;
const TICK_MS = 1000;

/** The first letters of the first two words, upper-cased; "?" for no name. */
export function initials(name: string): string {
  const letters = name
    .trim()
    .split(/\s+/u)
    .filter(Boolean)
    .slice(0, 2)
    .map((word) => Array.from(word)[0]?.toUpperCase() ?? '')
    .join('');
  return letters || '?';
}

function ToastAvatar({ title, avatar }: { title: string; avatar: string }) {
  return /^(https?|data):/iu.test(avatar) ? (
    <img className="mtoast-avatar" src={avatar} alt="" />
  ) : (
    <span className="mtoast-avatar" aria-hidden="true">
      {initials(title)}
    </span>
  );
}

function DismissButton({ act }: Pick<CardProps, 'act'>) {
  return (
    <button
      type="button"
      className="mtoast-close"
      title="Dispensar"
      aria-label="Dispensar"
      onClick={() => act('dismiss')}
    >
      <X size={14} aria-hidden="true" />
    </button>
  );
}

interface CardProps {
  params: ToastParams;
  act: (action: string) => void;
}

export function CallToast({ params, act }: CardProps) {
  const video = params.callType === 'video';
  const Icon = video ? Video : Phone;
  return (
    <div className="mtoast-card mtoast-call">
      <div className="mtoast-row">
        <ToastAvatar title={params.title} avatar={params.avatar} />
        <div className="mtoast-text">
          <strong className="mtoast-title">{params.title}</strong>
          <span className="mtoast-line">
            <Icon size={14} aria-hidden="true" />
            {`Chamada de ${video ? 'vídeo' : 'áudio'} recebida`}
          </span>
        </div>
      </div>
      <div className="mtoast-buttons">
        <button type="button" className="btn mtoast-decline" onClick={() => act('decline')}>
          <PhoneOff size={16} aria-hidden="true" />
          Recusar
        </button>
        <button type="button" className="btn mtoast-accept" onClick={() => act('accept')}>
          <Icon size={16} aria-hidden="true" />
          Atender
        </button>
      </div>
    </div>
  );
}

export function MessageToast({ params, act }: CardProps) {
  useEffect(() => {
    const timer = setTimeout(() => act('dismiss'), MESSAGE_TOAST_MS);
    return () => clearTimeout(timer);
  }, [act]);
  return (
    <div className="mtoast-card mtoast-message">
      <button
        type="button"
        className="mtoast-open"
        title="Abrir conversa"
        onClick={() => act('open')}
      >
        <ToastAvatar title={params.title} avatar={params.avatar} />
        <span className="mtoast-text">
          <strong className="mtoast-title">{params.title}</strong>
          <span className="mtoast-line">{params.body || 'Nova mensagem'}</span>
        </span>
      </button>
      <DismissButton act={act} />
    </div>
  );
}

const CLOCK = new Intl.DateTimeFormat('pt-BR', { hour: '2-digit', minute: '2-digit' });

export function ReminderToast({ params, act }: CardProps) {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), TICK_MS);
    return () => clearInterval(timer);
  }, []);
  const { live, text } = reminderCountdown(params.start, now);
  return (
    <div className={`mtoast-card mtoast-reminder${live ? ' live' : ''}`}>
      <div className="mtoast-head">
        {live ? <Video size={14} aria-hidden="true" /> : <Calendar size={14} aria-hidden="true" />}
        <span>{live ? 'Reunião agora' : 'Lembrete de reunião'}</span>
        {params.start > 0 && <span className="mtoast-time">{CLOCK.format(params.start)}</span>}
        <DismissButton act={act} />
      </div>
      <strong className="mtoast-title">{params.title}</strong>
      <span className="mtoast-line">
        {live && <span className="mtoast-pulse" aria-hidden="true" />}
        {text}
      </span>
      <button type="button" className="btn btn-primary mtoast-join" onClick={() => act('join')}>
        Entrar na reunião
      </button>
    </div>
  );
}

/**
 * The root of a toast window: one card from the page's parameters. A choice goes to the main window, which
 * does the work; the toast fades and closes itself.
 */
export function MeetingToast() {
  const params = useMemo(() => readToastParams(window.location.search), []);
  const [leaving, setLeaving] = useState(false);

  useEffect(() => {
    if (params.theme) document.documentElement.dataset.theme = params.theme;
    if (params.accent) document.documentElement.style.setProperty('--accent-user', params.accent);
  }, [params]);

  const acted = useRef(false);
  const act = useCallback(
    (action: string) => {
      if (acted.current) return;
      acted.current = true;
      void emitToastAction({ kind: params.kind, id: params.id, action } as ToastAction).then(() => {
        setLeaving(true);
        setTimeout(() => void closeWindow(), LEAVE_MS);
      });
    },
    [params],
  );

  const Card =
    params.kind === 'call' ? CallToast : params.kind === 'message' ? MessageToast : ReminderToast;
  return (
    <div className={`mtoast${leaving ? ' leaving' : ''}`}>
      <Card params={params} act={act} />
    </div>
  );
}
