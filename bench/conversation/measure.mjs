// Scrolling a conversation of 10 000 messages: loads them page by page through the real UI (the
// service answered from memory), then scrolls from the first to the last message and reports frame
// intervals and how many message elements the page holds. Run: node bench/conversation/measure.mjs
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from '@playwright/test';

const ROOT = fileURLToPath(new URL('../../ui/dist/', import.meta.url));
const TOTAL = Number(process.env.BENCH_MESSAGES ?? 10000);
const SCROLL_STEP_PX = Number(process.env.BENCH_SCROLL_STEP ?? 120);
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.png': 'image/png', '.svg': 'image/svg+xml' };

function serveDist() {
  const server = createServer(async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const file = join(ROOT, path === '/' ? 'index.html' : path);
    if (!file.startsWith(ROOT)) return response.writeHead(403).end();
    try {
      const body = await readFile(file);
      response.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream' }).end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const NOW = Date.now();
const people = [
  { id: '1', name: 'Bruno Costa', initials: 'BC', presence: 'available' },
  { id: '2', name: 'Juliana Souza', initials: 'JS', presence: 'busy' },
];
const channel = {
  id: 'd1', type: 'dm', name: 'Juliana Souza', memberIds: ['1', '2'], unread: 0, mentions: 0,
  pinned: false, muted: false, lastMessagePreview: '', lastActivity: NOW,
};
const messages = Array.from({ length: TOTAL }, (_, i) => ({
  id: `m${i}`,
  channelId: 'd1',
  authorId: i % 3 === 0 ? '1' : '2',
  text: i % 25 === 0 ? `**Resumo** ${i} com \`código\` e https://exemplo.com.br/agenda/${i}` : `Mensagem ${i} `.repeat(1 + (i % 7)),
  ts: NOW - (TOTAL - i) * 200000,
  reactions: i % 40 === 0 ? [{ emoji: '👍', userIds: ['2'] }] : undefined,
}));

function answer(route) {
  const url = new URL(route.request().url());
  const json = (body) => route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify(body) });
  switch (url.pathname) {
    case '/api/korvel/me': return json(people[0]);
    case '/api/korvel/users': return json(people);
    case '/api/korvel/channels': return json([channel]);
    case '/api/korvel/channels/d1/messages': {
      const limit = Number(url.searchParams.get('limit') ?? 50);
      const before = url.searchParams.get('before');
      const end = before ? messages.findIndex((m) => m.id === before) : messages.length;
      return json(messages.slice(Math.max(0, end - limit), end));
    }
    default:
      return route.request().method() === 'GET' ? json(null) : route.fulfill({ status: 204 });
  }
}

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

const server = await serveDist();
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
try {
  const page = await browser.newPage({ viewport: { width: 1340, height: 860 }, locale: 'pt-BR' });
  await page.addInitScript(() => localStorage.setItem('korvel.token', 'bench'));
  await page.route('**/socket.io/**', (route) => route.abort());
  await page.route('**/api/**', answer);
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.getByRole('complementary', { name: 'Conversas' }).getByRole('button', { name: /Juliana/ }).click();
  const feed = page.getByRole('feed', { name: 'Mensagens' });
  await feed.waitFor();

  const loadStart = Date.now();
  await feed.evaluate(async (list, total) => {
    const loaded = () => list.querySelector('.msg-edge')?.textContent === 'Início da conversa';
    while (!loaded()) {
      list.scrollTop = 0;
      list.dispatchEvent(new Event('scroll'));
      await new Promise((resolve) => setTimeout(resolve, 30));
    }
    return total;
  }, TOTAL);
  const loadMs = Date.now() - loadStart;

  const result = await feed.evaluate(async (list, step) => {
    const intervals = [];
    let most = 0;
    list.scrollTop = 0;
    await new Promise((resolve) => requestAnimationFrame(resolve));
    let last = performance.now();
    while (list.scrollTop + list.clientHeight < list.scrollHeight - 1) {
      list.scrollTop += step;
      await new Promise((resolve) => requestAnimationFrame(resolve));
      const now = performance.now();
      intervals.push(now - last);
      last = now;
      most = Math.max(most, list.querySelectorAll('[data-mid]').length);
    }
    return { intervals, most, height: list.scrollHeight };
  }, SCROLL_STEP_PX);

  const sorted = [...result.intervals].sort((a, b) => a - b);
  const long = sorted.filter((ms) => ms > 50).length;
  console.log(`messages: ${TOTAL}, loaded page by page in ${(loadMs / 1000).toFixed(1)} s`);
  console.log(`scroll: ${sorted.length} frames over ${Math.round(result.height)} px, ${SCROLL_STEP_PX} px a frame`);
  console.log(
    `frame interval: median ${percentile(sorted, 50).toFixed(1)} ms, p95 ${percentile(sorted, 95).toFixed(1)} ms, ` +
      `max ${sorted.at(-1).toFixed(1)} ms, frames over 50 ms: ${long}`,
  );
  console.log(`message elements in the page at most: ${result.most}`);
} finally {
  await browser.close();
  server.close();
}
