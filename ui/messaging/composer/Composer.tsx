import {
  AtSign,
  Bold,
  CalendarClock,
  Code,
  CornerUpLeft,
  Mic,
  Paperclip,
  SendHorizontal,
  Smile,
  Sparkles,
  X,
} from 'lucide-react';
import {
  useCallback,
  useEffect,
  useRef,
  useState,
  type ClipboardEvent,
  type DragEvent,
  type KeyboardEvent,
  type MouseEvent,
} from 'react';
import { NetworkError } from '../../service/http';
import type { User } from '../../service/records';
import type { Point } from '../../kit/placement';
import { AnimatedEmojiPicker } from '../emoji/AnimatedEmojiPicker';
import { tokenToText } from '../emoji/catalog';
import { EmojiPicker } from '../emoji/EmojiPicker';
import { PendingList } from './PendingList';
import { usePendingUploads, type UploadDescriptor } from './pendingUploads';
import { ScheduleBox } from './ScheduleBox';
import { useDraftLoad, useDraftSaver } from './useDraft';
import { useTypingSignal } from './useTypingSignal';
import { recordedTime, useVoiceRecorder } from './useVoiceRecorder';
import { wrapSelection, insertAt } from './textEdits';
import { IconButton } from '../../kit/IconButton';

const MAX_BOX_HEIGHT = 180;
const SCHEDULED = 'Mensagem agendada.';
const SCHEDULED_NOTICE_MS = 2600;

export interface ComposerProps {
  channelId: string;
  placeholder: string;
  members: User[];
  sendOnEnter: boolean;
  onSend: (text: string, attachments?: UploadDescriptor[], mentionIds?: string[]) => Promise<void>;
  onSendEmoji?: (slug: string) => void;
  replyingTo?: { name: string; text: string };
  replyToId?: string;
  onCancelReply: () => void;
}

const OFFLINE = 'Sem conexão com o servidor. A mensagem não foi enviada; tente de novo.';

// A request that got no answer carries its address and the browser's own (English) reason.
const errorText = (error: unknown, fallback: string) =>
  error instanceof NetworkError
    ? OFFLINE
    : error instanceof Error && error.message
      ? error.message
      : fallback;

function above(event: MouseEvent<HTMLElement>): Point {
  const box = event.currentTarget.getBoundingClientRect();
  return { x: box.left, y: box.top - 8 };
}

/** The entry box of a conversation: text, mentions, emoji, attachments, voice notes, scheduling. */
export function Composer(props: ComposerProps) {
  const { channelId, placeholder, members, sendOnEnter, onSend, onSendEmoji } = props;
  const { replyingTo, replyToId, onCancelReply } = props;
  const [text, setText] = useState('');
  const [mentionIds, setMentionIds] = useState<string[]>([]);
  const [sending, setSending] = useState(false);
  const [status, setStatus] = useState('');
  const [mentionsOpen, setMentionsOpen] = useState(false);
  const [scheduleOpen, setScheduleOpen] = useState(false);
  const [emojiAt, setEmojiAt] = useState<Point | null>(null);
  const [animAt, setAnimAt] = useState<Point | null>(null);
  const [dragOver, setDragOver] = useState(false);
  const [shownAt] = useState(() => Date.now());
  const box = useRef<HTMLTextAreaElement>(null);
  const fileInput = useRef<HTMLInputElement>(null);
  const uploads = usePendingUploads(channelId);
  const addFiles = uploads.add;
  const recorder = useVoiceRecorder(useCallback((file: File) => addFiles([file]), [addFiles]));
  const draft = useDraftSaver(channelId);

  // What a reply-target change saves along; kept in step with every way the text changes.
  const latestText = useRef(text);
  const showText = useCallback((next: string) => {
    latestText.current = next;
    setText(next);
  }, []);

  const [shownFor, setShownFor] = useState(channelId);
  if (shownFor !== channelId) {
    setShownFor(channelId);
    setText('');
    setMentionIds([]);
    setStatus('');
  }
  useEffect(() => {
    latestText.current = '';
  }, [channelId]);
  const loaded = useDraftLoad(channelId, showText);

  const fit = useCallback(() => {
    const element = box.current;
    if (!element) return;
    element.style.height = 'auto';
    element.style.height = `${Math.min(element.scrollHeight, MAX_BOX_HEIGHT)}px`;
  }, []);
  useEffect(fit, [text, fit]);

  useEffect(() => {
    if (status !== SCHEDULED) return;
    const timer = setTimeout(() => setStatus(''), SCHEDULED_NOTICE_MS);
    return () => {
      clearTimeout(timer);
    };
  }, [status]);

  // Only a change of the reply target saves here; text changes save from the edit itself.
  const previousReply = useRef(replyToId);
  const scheduleDraft = draft.schedule;
  useEffect(() => {
    if (previousReply.current === replyToId) return;
    previousReply.current = replyToId;
    if (loaded) scheduleDraft(latestText.current, replyToId);
  }, [replyToId, loaded, scheduleDraft]);

  const signalTyping = useTypingSignal(channelId);
  const edit = (next: string) => {
    showText(next);
    scheduleDraft(next, replyToId);
    if (next.trim()) signalTyping();
  };

  const uploading = uploads.entries.some((entry) => entry.status === 'uploading');
  const done = uploads.entries.filter((entry) => entry.status === 'done');
  const canSend = (text.trim() !== '' || done.length > 0) && !uploading && !sending;

  const send = async () => {
    if (!canSend) return;
    const attachments = done.flatMap((entry) => (entry.upload ? [entry.upload] : []));
    setSending(true);
    setStatus('');
    try {
      await onSend(
        text.trim(),
        attachments.length > 0 ? attachments : undefined,
        mentionIds.length > 0 ? mentionIds : undefined,
      );
      showText('');
      // The view drops the reply target of a sent reply; that is no change worth a save.
      previousReply.current = undefined;
      setMentionIds([]);
      uploads.clear();
      draft.clearNow();
    } catch (error) {
      setStatus(errorText(error, 'Não foi possível enviar a mensagem.'));
    } finally {
      setSending(false);
    }
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== 'Enter') return;
    const command = event.ctrlKey || event.metaKey;
    if (command || (sendOnEnter && !event.shiftKey)) {
      event.preventDefault();
      void send();
    }
  };

  const replaceSelection = (
    change: (value: string, start: number, end: number) => ReturnType<typeof insertAt>,
  ) => {
    const element = box.current;
    const start = element?.selectionStart ?? text.length;
    const end = element?.selectionEnd ?? text.length;
    const result = change(text, start, end);
    edit(result.text);
    requestAnimationFrame(() => {
      element?.focus();
      element?.setSelectionRange(result.selectionStart, result.selectionEnd);
    });
  };

  const mention = (person: User) => {
    replaceSelection((value, start, end) => insertAt(value, start, end, `@${person.name} `));
    setMentionIds((ids) => (ids.includes(person.id) ? ids : [...ids, person.id]));
    setMentionsOpen(false);
  };

  const onPaste = (event: ClipboardEvent<HTMLTextAreaElement>) => {
    const files = [...event.clipboardData.files];
    if (files.length === 0) return;
    event.preventDefault();
    uploads.add(files);
  };

  const onDrop = (event: DragEvent<HTMLDivElement>) => {
    event.preventDefault();
    setDragOver(false);
    if (event.dataTransfer.files.length > 0) uploads.add([...event.dataTransfer.files]);
  };

  const hint = uploading
    ? 'Enviando anexos…'
    : sendOnEnter
      ? 'Enter envia · Shift+Enter quebra linha'
      : '⌘+Enter envia';

  return (
    <div
      className={`msg-composer${dragOver ? ' msg-drag-over' : ''}`}
      onDragOver={(event) => {
        if (event.dataTransfer.types.includes('Files')) {
          event.preventDefault();
          setDragOver(true);
        }
      }}
      onDragLeave={(event) => {
        if (event.target === event.currentTarget) setDragOver(false);
      }}
      onDrop={onDrop}
    >
      {replyingTo && (
        <div className="msg-reply-banner">
          <CornerUpLeft size={14} aria-hidden="true" />
          <span>
            Respondendo a <strong>{replyingTo.name}</strong>
            <span className="kit-muted"> {tokenToText(replyingTo.text)}</span>
          </span>
          <button
            type="button"
            className="kit-icon-button"
            aria-label="Cancelar resposta"
            title="Cancelar resposta"
            onClick={onCancelReply}
          >
            <X size={14} aria-hidden="true" />
          </button>
        </div>
      )}
      <PendingList entries={uploads.entries} onRemove={uploads.remove} />
      {mentionsOpen && (
        <ul className="msg-mentions" aria-label="Mencionar">
          {members.length === 0 && <li className="kit-muted">Nenhum participante encontrado.</li>}
          {members.map((person) => (
            <li key={person.id}>
              <button type="button" className="kit-person" onClick={() => mention(person)}>
                <span className="msg-initials" aria-hidden="true">
                  {person.initials}
                </span>
                <span>{person.name}</span>
                <span className="kit-muted">{person.role}</span>
              </button>
            </li>
          ))}
        </ul>
      )}
      {scheduleOpen && (
        <ScheduleBox
          channelId={channelId}
          text={text}
          mentionIds={mentionIds}
          hasPending={uploads.entries.length > 0}
          shownAt={shownAt}
          onStatus={setStatus}
          onScheduled={() => {
            showText('');
            setMentionIds([]);
            setScheduleOpen(false);
            setStatus(SCHEDULED);
            draft.clearNow();
          }}
        />
      )}
      {recorder.recording && (
        <div className="msg-recording" role="status">
          <span className="msg-rec-dot" aria-hidden="true" />
          <span>{recordedTime(recorder.seconds)}</span>
          <span>Gravando mensagem de voz…</span>
          <button type="button" className="kit-button" onClick={recorder.cancel}>
            Cancelar
          </button>
          <button type="button" className="kit-button kit-primary" onClick={recorder.finish}>
            Concluir
          </button>
        </div>
      )}
      <div className="msg-toolbar" role="toolbar" aria-label="Formatação">
        <IconButton
          label="Negrito"
          icon={Bold}
          size={16}
          onClick={() => replaceSelection((v, s, e) => wrapSelection(v, s, e, '**'))}
        />
        <IconButton
          label="Código"
          icon={Code}
          size={16}
          onClick={() => replaceSelection((v, s, e) => wrapSelection(v, s, e, '`'))}
        />
        <button
          type="button"
          title="Mencionar"
          aria-label="Mencionar"
          aria-expanded={mentionsOpen}
          onClick={() => setMentionsOpen((open) => !open)}
        >
          <AtSign size={16} aria-hidden="true" />
        </button>
        <IconButton
          label="Emoji"
          icon={Smile}
          size={16}
          onClick={(event) => setEmojiAt(above(event))}
        />
        {onSendEmoji && (
          <IconButton
            label="Enviar emoji animado"
            icon={Sparkles}
            size={16}
            onClick={(event) => setAnimAt(above(event))}
          />
        )}
        <IconButton
          label="Anexar"
          icon={Paperclip}
          size={16}
          onClick={() => fileInput.current?.click()}
        />
        <button
          type="button"
          title={recorder.recording ? 'Concluir gravação' : 'Mensagem de voz'}
          aria-label={recorder.recording ? 'Concluir gravação' : 'Mensagem de voz'}
          onClick={() => (recorder.recording ? recorder.finish() : void recorder.start())}
        >
          <Mic size={16} aria-hidden="true" />
        </button>
        <button
          type="button"
          title="Agendar mensagem"
          aria-label="Agendar mensagem"
          aria-expanded={scheduleOpen}
          onClick={() => setScheduleOpen((open) => !open)}
        >
          <CalendarClock size={16} aria-hidden="true" />
        </button>
        <input
          ref={fileInput}
          type="file"
          multiple
          hidden
          aria-label="Escolher arquivos"
          onChange={(event) => {
            if (event.target.files) uploads.add([...event.target.files]);
            event.target.value = '';
          }}
        />
      </div>
      <div className="msg-entry">
        <textarea
          ref={box}
          rows={1}
          aria-label={placeholder}
          placeholder={placeholder}
          value={text}
          disabled={!loaded}
          onChange={(event) => edit(event.target.value)}
          onKeyDown={onKeyDown}
          onPaste={onPaste}
        />
        <button
          type="button"
          className="msg-send"
          title="Enviar"
          aria-label="Enviar"
          disabled={!canSend}
          onClick={() => void send()}
        >
          <SendHorizontal size={18} aria-hidden="true" />
        </button>
      </div>
      <div className="msg-hint">{hint}</div>
      <div className="msg-status" role="status">
        {status}
      </div>
      {emojiAt && (
        <EmojiPicker
          pos={emojiAt}
          title="Inserir emoji"
          onPick={(emoji) => replaceSelection((v, s, e) => insertAt(v, s, e, emoji))}
          onClose={() => setEmojiAt(null)}
        />
      )}
      {animAt && onSendEmoji && (
        <AnimatedEmojiPicker pos={animAt} onPick={onSendEmoji} onClose={() => setAnimAt(null)} />
      )}
    </div>
  );
}
