// Builds the measured population through the service's own API, as its people would: the viewer ends up a
// member of `conversations` conversations (the demo organisation's, direct conversations with the other
// senders, and groups), with messages from several people, mentions of the viewer, read positions part-way,
// favourites, muted conversations and conversations marked unread, so every per-viewer figure is real.
import { apiAs, signIn } from './api_client.mjs';

export const VIEWER_EMAIL = 'helena.duarte@demo.korvel.test';
export const SENDER_EMAILS = [
  'ricardo.almeida@demo.korvel.test',
  'mariana.lopes@demo.korvel.test',
  'bruno.costa@demo.korvel.test',
  'camila.ferreira@demo.korvel.test',
];
const PARALLEL_CONVERSATIONS = 4;
const TEXTS = [
  'Bom dia! A lista de formandos da turma já está fechada?',
  'Confirmado o salão para sábado, às 19h.',
  'Preciso da versão final do convite até amanhã.',
  'O fotógrafo chega uma hora antes da cerimônia para montar o equipamento de iluminação, ' +
    'e a equipe de vídeo pede acesso ao palco durante o ensaio geral da sexta-feira à tarde.',
  'Ok, combinado.',
  'Alguém sabe se o buffet confirmou o cardápio vegetariano?',
  'Enviei o contrato revisado por e-mail; ficou faltando só a assinatura da comissão.',
  'Reunião com a comissão de formatura às 15h — quem puder, participe.',
];

// Runs `work` over `items`, `limit` at a time.
async function inParallel(items, limit, work) {
  let next = 0;
  const lanes = Array.from({ length: limit }, async () => {
    while (next < items.length) await work(items[next++]);
  });
  await Promise.all(lanes);
}

function messageCount(index, averagePerConversation) {
  return (index * 7) % (2 * averagePerConversation + 1); // 0 … 2×average, average on the whole
}

async function fillConversation(baseUrl, viewer, conversation, index, averagePerConversation) {
  const authors = conversation.members;
  const count = messageCount(index, averagePerConversation);
  const readAfter = index % 3 === 0 ? Math.floor(count / 2) : -1;
  for (let n = 0; n < count; n++) {
    const author = authors[(index + n) % authors.length];
    const mentionsViewer = author.id !== viewer.id && (index + n) % 5 === 0;
    await apiAs(baseUrl, author).post(`/api/korvel/channels/${conversation.id}/messages`, {
      text: TEXTS[(index * 3 + n) % TEXTS.length],
      ...(mentionsViewer ? { mentionIds: [viewer.id] } : {}),
    });
    if (n === readAfter)
      await apiAs(baseUrl, viewer).post(`/api/korvel/channels/${conversation.id}/read`);
  }
  const asViewer = apiAs(baseUrl, viewer);
  if (index % 10 === 0)
    await asViewer.post(`/api/korvel/channels/${conversation.id}/pin`, { pinned: true });
  if (index % 15 === 0)
    await asViewer.post(`/api/korvel/channels/${conversation.id}/mute`, { muted: true });
  if (index % 25 === 0) await asViewer.post(`/api/korvel/channels/${conversation.id}/unread`);
}

export async function buildPopulation(
  baseUrl,
  password,
  { conversations, messagesPerConversation },
) {
  const viewer = await signIn(baseUrl, VIEWER_EMAIL, password);
  const senders = [];
  for (const email of SENDER_EMAILS) senders.push(await signIn(baseUrl, email, password));
  const asViewer = apiAs(baseUrl, viewer);

  const created = [];
  for (const sender of senders) {
    const { id } = await asViewer.post('/api/korvel/channels/dm', { userId: sender.id });
    created.push({ id, members: [viewer, sender] });
  }
  const existing = (await asViewer.get('/api/korvel/channels')).length;
  if (existing > conversations) {
    throw new Error(`the viewer already has ${existing} conversations, more than ${conversations}`);
  }
  for (let n = 0; existing + n < conversations; n++) {
    const members = [viewer, ...senders.filter((_, k) => (n + k) % 4 !== 3)]; // three of the four
    const { id } = await asViewer.post('/api/korvel/channels/group', {
      name: `Formatura turma ${String(n + 1).padStart(3, '0')}`,
      memberIds: members.filter((person) => person !== viewer).map((person) => person.id),
    });
    created.push({ id, members });
  }
  await inParallel(
    created.map((conversation, index) => ({ conversation, index })),
    PARALLEL_CONVERSATIONS,
    ({ conversation, index }) =>
      fillConversation(baseUrl, viewer, conversation, index, messagesPerConversation),
  );
  const listed = await asViewer.get('/api/korvel/channels');
  if (listed.length !== conversations) {
    throw new Error(`the viewer is in ${listed.length} conversations, not ${conversations}`);
  }
  return { viewer, senders };
}
