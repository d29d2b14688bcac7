import type { Message } from '../../service/records';
import { dayLabel } from '../common/timeTexts';

export const GROUP_WINDOW = 300000;

export interface GroupedItem {
  msg: Message;
  grouped: boolean;
  showTime: boolean;
}

export interface DayGroup {
  label: string;
  items: GroupedItem[];
}

const minuteOf = (ts: number) => Math.floor(ts / 60000);

/** Day groups of the messages shown, with the author runs and time lines within each day. */
export function groupMessages(messages: readonly Message[], now = Date.now()): DayGroup[] {
  const days: DayGroup[] = [];
  // Formatting a date is the costly part; a long conversation has far fewer days than messages.
  const labels = new Map<string, string>();
  const labelOf = (ts: number) => {
    const date = new Date(ts);
    const key = `${date.getFullYear()}-${date.getMonth()}-${date.getDate()}`;
    let label = labels.get(key);
    if (label === undefined) {
      label = dayLabel(ts, now);
      labels.set(key, label);
    }
    return label;
  };
  let previous: Message | undefined;
  for (const msg of messages) {
    const label = labelOf(msg.ts);
    let day = days.at(-1);
    if (day?.label !== label) {
      day = { label, items: [] };
      days.push(day);
      previous = undefined;
    }
    const grouped =
      previous !== undefined &&
      !previous.system &&
      !msg.system &&
      previous.authorId === msg.authorId &&
      msg.ts - previous.ts < GROUP_WINDOW;
    const showTime = !grouped || minuteOf(previous?.ts ?? 0) !== minuteOf(msg.ts);
    day.items.push({ msg, grouped, showTime });
    previous = msg;
  }
  return days;
}
