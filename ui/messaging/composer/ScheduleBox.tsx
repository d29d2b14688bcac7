import { useState } from 'react';
import { toLocalInput } from '../common/timeTexts';
import { scheduleMessage } from './schedule';

export const SCHEDULE_AHEAD_MS = 3600000;
const EARLIEST_AHEAD_MS = 60000;

interface Props {
  channelId: string;
  text: string;
  mentionIds: string[];
  hasPending: boolean;
  /** The default time is one hour after this instant. */
  shownAt: number;
  onScheduled: () => void;
  onStatus: (text: string) => void;
}

/** Why a schedule request cannot go yet, or null when it can. */
export function scheduleProblem(
  text: string,
  when: number,
  hasPending: boolean,
  now: number,
): string | null {
  if (hasPending) return 'Mensagens com anexos precisam ser enviadas imediatamente.';
  if (!text.trim() || Number.isNaN(when) || when <= now) {
    return 'Escolha uma data futura e escreva a mensagem.';
  }
  return null;
}

export function ScheduleBox(props: Props) {
  const { channelId, text, mentionIds, hasPending, shownAt, onScheduled, onStatus } = props;
  const [value, setValue] = useState(() => toLocalInput(shownAt + SCHEDULE_AHEAD_MS));
  const [earliest] = useState(() => toLocalInput(Date.now() + EARLIEST_AHEAD_MS));

  const schedule = async () => {
    const when = new Date(value).getTime();
    const problem = scheduleProblem(text, when, hasPending, Date.now());
    if (problem) {
      onStatus(problem);
      return;
    }
    try {
      await scheduleMessage(channelId, text.trim(), when, mentionIds);
      onScheduled();
    } catch (error) {
      onStatus(
        error instanceof Error && error.message ? error.message : 'Não foi possível agendar.',
      );
    }
  };

  return (
    <div className="msg-schedule">
      <label>
        Enviar em
        <input
          type="datetime-local"
          min={earliest}
          value={value}
          onChange={(event) => setValue(event.target.value)}
        />
      </label>
      <button type="button" className="kit-button kit-primary" onClick={() => void schedule()}>
        Agendar
      </button>
    </div>
  );
}
