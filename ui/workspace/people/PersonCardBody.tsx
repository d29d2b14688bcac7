import { Mail, MessageCircle, Network, Phone, Send, Video } from 'lucide-react';
import { useState } from 'react';
import { useActions, useMe } from '../AppProvider';
import { Avatar } from '../../kit/Avatar';
import { presenceLabel } from '../presence';
import { mailHref, telHref, useLocalClock, youSuffix } from './contact';
import { useBriefFlag } from './useBriefFlag';
import { useUserDetail } from './useLoaded';

const SENT_NOTICE_MS = 2200;
const CLOCK_EVERY_MS = 30_000;

function QuickMessage({ userId }: { userId: string }) {
  const { sendQuickMessage } = useActions();
  const [text, setText] = useState('');
  const [sending, setSending] = useState(false);
  const sent = useBriefFlag(SENT_NOTICE_MS);

  const send = () => {
    const message = text.trim();
    if (!message || sending) return;
    setSending(true);
    setText('');
    sendQuickMessage(userId, message)
      .then(sent.raise)
      .catch(() => {
        // Nothing was sent: give the text back so it is not lost.
        setText(message);
      })
      .finally(() => {
        setSending(false);
      });
  };

  return (
    <div className="hover-quick">
      <input
        aria-label="Mensagem rápida"
        placeholder={sent.raised ? 'Mensagem enviada ✓' : 'Enviar uma mensagem rápida'}
        value={text}
        onChange={(event) => {
          setText(event.target.value);
          sent.lower();
        }}
        onKeyDown={(event) => {
          if (event.key === 'Enter') send();
        }}
      />
      <button type="button" className="btn" onClick={send} disabled={sending}>
        <Send size={14} aria-hidden="true" />
        Enviar
      </button>
    </div>
  );
}

/** The hover card's content: who the person is and the quickest ways to reach them. */
export function PersonCardBody({ userId, onClose }: { userId: string; onClose: () => void }) {
  const actions = useActions();
  const me = useMe();
  const loaded = useUserDetail(userId);
  const clock = useLocalClock(CLOCK_EVERY_MS);
  if (loaded.status !== 'ready' || !loaded.value) {
    return <p className="hover-loading">Carregando…</p>;
  }
  const person = loaded.value;
  const isMe = person.id === me.id;
  const tel = telHref(person.phone);
  const mail = mailHref(person.email);
  const then = (action: () => unknown) => () => {
    void Promise.resolve(action()).catch(() => undefined);
    onClose();
  };
  const openCard = then(() => {
    actions.openUserInfo(person.id);
  });

  return (
    <>
      <div className="hover-head">
        <Avatar user={person} size={56} />
        <div>
          <strong>
            {person.name}
            {youSuffix(isMe)}
          </strong>
          {person.role && <span>{person.role}</span>}
          {person.department && <span>{person.department}</span>}
        </div>
      </div>
      <div className="hover-actions">
        {!isMe && (
          <button type="button" onClick={then(() => actions.startDm(person.id))}>
            <MessageCircle size={15} aria-hidden="true" />
            Conversar
          </button>
        )}
        <button type="button" onClick={openCard}>
          <Network size={15} aria-hidden="true" />
          Organização
        </button>
        <button type="button" onClick={then(() => actions.startDm(person.id))}>
          <Video size={15} aria-hidden="true" />
          Chamada de vídeo
        </button>
        {tel ? (
          <a href={tel} title="Ligar">
            <Phone size={15} aria-hidden="true" />
            {person.phone}
          </a>
        ) : (
          <button type="button" disabled>
            <Phone size={15} aria-hidden="true" />
            Sem telefone
          </button>
        )}
        {mail && (
          <a href={mail} title="E-mail">
            <Mail size={15} aria-hidden="true" />
            {person.email}
          </a>
        )}
      </div>
      {!isMe && <QuickMessage userId={person.id} />}
      <div className="hover-status">
        <span>
          {presenceLabel(person.presence)}
          {person.statusText ? ` · ${person.statusText}` : ''}
        </span>
        <span>{clock} O mesmo fuso horário que o seu</span>
      </div>
      <div className="hover-contact">
        <button type="button" className="link-heading" onClick={openCard}>
          Contato
        </button>
        {mail ? <a href={mail}>{person.email}</a> : <span>{person.email ?? '-'}</span>}
        <span>{person.company ?? '-'}</span>
        <button type="button" className="link-button" onClick={openCard}>
          Mostrar mais
        </button>
      </div>
    </>
  );
}
