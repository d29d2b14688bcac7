// The people of a benchmark run: who connects, with which session token, and which conversations exist.
// Both servers are given the same population so they do the same work.
import { randomBytes } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';

// Conversation ids as the clients send them ("korvel:subscribe" and "korvel:typing" carry them as bare text).
export const CROWD_CONVERSATION = '1'; // every benchmark user: the connect-and-subscribe phase
export const ROOM_CONVERSATION = '2'; // the sender and `roomSize` sockets: burst and latency phases

function newToken() {
  return randomBytes(32).toString('base64url');
}

// How many sockets each of `people` has when `connections` sockets are dealt to them in turn.
function socketCounts(connections, people) {
  return Array.from(
    { length: people },
    (_, index) => Math.floor(connections / people) + (index < connections % people ? 1 : 0),
  );
}

// How many of the first people hold exactly `roomSize` sockets between them. A person's sockets are all in a
// conversation of theirs or none is (the server joins each socket to its person's conversations), so the
// room is made of whole people.
function roomPeopleCount(counts, roomSize) {
  let sockets = 0;
  let people = 0;
  while (sockets < roomSize) sockets += counts[people++];
  if (sockets !== roomSize) {
    throw new Error(
      `a room of ${roomSize} sockets is not made of whole people here (the first ${people} hold ${sockets})`,
    );
  }
  return people;
}

// User 1 is the sender. The crowd is `connections` sockets of `people` people (users 2..people+1), dealt in
// turn: socket k belongs to person k mod people and holds that person's session token. By default every
// socket is a different person. Conversation 1 holds everyone; conversation 2 the sender and the first
// people, as many as hold `roomSize` sockets.
export function makePopulation({ connections, roomSize, people = connections }) {
  if (roomSize > connections) throw new Error('the room cannot be larger than the crowd');
  if (!Number.isInteger(people) || people < 1 || people > connections) {
    throw new Error('the people must be a whole number from 1 to the number of connections');
  }
  const person = (id) => ({ id: String(id), name: `Pessoa ${id}`, token: newToken() });
  const sender = person(1);
  const crowd = Array.from({ length: people }, (_, index) => person(index + 2));
  const inRoom = roomPeopleCount(socketCounts(connections, people), roomSize);
  const conversationsOfPerson = (index) =>
    index < inRoom ? [CROWD_CONVERSATION, ROOM_CONVERSATION] : [CROWD_CONVERSATION];
  const sockets = Array.from({ length: connections }, (_, index) => ({
    userId: crowd[index % people].id,
    token: crowd[index % people].token,
    conversations: conversationsOfPerson(index % people),
  }));
  return {
    sender,
    people: crowd,
    sockets,
    conversations: {
      [CROWD_CONVERSATION]: [sender, ...crowd].map((user) => user.id),
      [ROOM_CONVERSATION]: [sender, ...crowd.slice(0, inRoom)].map((user) => user.id),
    },
  };
}

// Everyone who holds a session: the sender and the crowd's people.
export function everyone(population) {
  return [population.sender, ...population.people];
}

// The most sockets any one person of the population opens at once.
export function socketsPerPerson(population) {
  return Math.ceil(population.sockets.length / population.people.length);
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
