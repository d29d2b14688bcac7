// Send-to-delivery latency: messages sent through the API (POST, open loop at a fixed rate) to a conversation
// that `subscribers` sockets follow over the realtime channel; every arrival of "korvel:message" on every
// socket is timed from the moment its send was due, so a slow send, a slow fan-out and a slow socket all
// count. The sockets live in this process (socket.io-client); at a modest rate that is a small cost.
import { io } from 'socket.io-client';
import { nowMs, sleep } from '../realtime/clock.mjs';
import { openLoop, openTarget, summarise } from './load.mjs';

const CONNECT_TIMEOUT_MS = 20_000;
const CONNECT_BATCH = 20;
const TEXT = 'confirmem a presença na reunião da comissão de formatura, por favor.';
const NUMBERED = /^Aviso (\d+):/;

async function connectSubscriber(url, token, conversationId, onMessage) {
  const socket = io(url, {
    forceNew: true,
    reconnection: false,
    transports: ['websocket'],
    timeout: CONNECT_TIMEOUT_MS,
    auth: { token },
  });
  socket.on('korvel:message', onMessage);
  await new Promise((resolve, reject) => {
    socket.once('connect', resolve);
    socket.once('connect_error', reject);
  });
  const answer = await socket
    .timeout(CONNECT_TIMEOUT_MS)
    .emitWithAck('korvel:subscribe', conversationId);
  const error = [answer].flat()[0]?.error;
  if (error) throw new Error(`subscribing to ${conversationId}: ${error}`);
  return socket;
}

// `people` take the sockets in turn (a person may hold several, as with several windows).
async function connectSubscribers(url, people, count, conversationId, onMessage) {
  const sockets = [];
  try {
    for (let first = 0; first < count; first += CONNECT_BATCH) {
      const batch = Array.from({ length: Math.min(CONNECT_BATCH, count - first) }, (_, k) =>
        connectSubscriber(
          url,
          people[(first + k) % people.length].token,
          conversationId,
          onMessage,
        ),
      );
      sockets.push(...(await Promise.all(batch)));
    }
  } catch (error) {
    for (const socket of sockets) socket.disconnect();
    throw error;
  }
  return sockets;
}

// The phase for takeTurns: its target connects the sockets, then sends numbered messages as `sender`.
export function deliveryPhase({
  sender,
  people,
  conversationId,
  subscribers,
  rate,
  seconds,
  warmup,
  graceSeconds,
}) {
  return {
    endpoint: 'delivery',
    phase: 'fixedRate',
    async target(side) {
      const dues = [];
      let latencies = [];
      let received = 0;
      const onMessage = (message) => {
        const match = NUMBERED.exec(message?.text ?? '');
        if (!match) return;
        latencies.push(nowMs() - dues[Number(match[1])]);
        received++;
      };
      const sockets = await connectSubscribers(
        side.url,
        people,
        subscribers,
        conversationId,
        onMessage,
      );
      const sending = openTarget(side.url, sender.token, 4, (_, due) => {
        dues.push(due);
        return {
          method: 'POST',
          path: `/api/korvel/channels/${conversationId}/messages`,
          body: { text: `Aviso ${dues.length - 1}: ${TEXT}` },
        };
      });
      // Sends at `rate` for `length` seconds, then waits at most the grace period for the deliveries still
      // on their way; those that do not come are missing, slower than anything measured.
      async function run(length) {
        latencies = [];
        received = 0;
        const sent = await openLoop(sending, { rate, seconds: length, graceSeconds });
        const expected = sent.count * sockets.length;
        for (const deadline = nowMs() + graceSeconds * 1000; received < expected;) {
          if (nowMs() > deadline) break;
          await sleep(20);
        }
        return {
          ...summarise(latencies, Math.max(0, expected - received)),
          errors: (sent.errors + sent.unanswered) * sockets.length,
          graceSeconds,
          subscribers: sockets.length,
          sends: { ...sent },
        };
      }
      return {
        run,
        async close() {
          for (const socket of sockets) socket.disconnect();
          await sending.close();
        },
      };
    },
    warmUp: (t) => t.run(warmup),
    measure: (t) => t.run(seconds),
  };
}
