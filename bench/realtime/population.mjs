// The people of a benchmark run: who connects, with which session token, and which conversations exist.
// Both servers are given the same population so they do the same work.
import { randomBytes } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';

// Conversation ids as the clients send them ("korvel:subscribe" and "korvel:typing" carry them as bare text).
export const CROWD_CONVERSATION = '1'; // every benchmark user: the connect-and-subscribe phase
export const ROOM_CONVERSATION = '2'; // the sender and the first `roomSize` users: burst and latency phases

function newToken() {
  return randomBytes(32).toString('base64url');
}

// User 1 is the sender; users 2..connections+1 are the subscribers, the first `roomSize` of them in the room.
export function makePopulation({ connections, roomSize }) {
  if (roomSize > connections) throw new Error('the room cannot be larger than the crowd');
  const person = (id) => ({ id: String(id), name: `Pessoa ${id}`, token: newToken() });
  const sender = person(1);
  const subscribers = Array.from({ length: connections }, (_, index) => person(index + 2));
  const roomMembers = [sender, ...subscribers.slice(0, roomSize)].map((user) => user.id);
  return {
    sender,
    subscribers,
    conversations: {
      [CROWD_CONVERSATION]: [sender, ...subscribers].map((user) => user.id),
      [ROOM_CONVERSATION]: roomMembers,
    },
  };
}

// The conversations a user belongs to, as the client subscribes them.
export function conversationsOf(population, userId) {
  return Object.entries(population.conversations)
    .filter(([, members]) => members.includes(userId))
    .map(([conversationId]) => conversationId);
}

export function savePopulation(path, population) {
  writeFileSync(path, JSON.stringify(population));
}

export function loadPopulation(path) {
  return JSON.parse(readFileSync(path, 'utf8'));
}
