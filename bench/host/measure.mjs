// Start-up time and idle memory of the desktop host, on the desktop that tests/e2e/host/run.sh provides
// (run through bench/host/run.sh).
//
// Start-up: from starting the program to the sign-in screen painted (its largest paint), without a
// session, BENCH_RUNS times. Memory: signed in, the main window idle for BENCH_IDLE_SECONDS, the PSS of the
// host and every process it started, summed.
import { readdirSync, readFileSync } from 'node:fs';
import {
  launchHost,
  requiredEnv,
  sleep,
  stopHost,
  UI_TIMEOUT_MS,
} from '../../tests/e2e/host/harness.mjs';

const RUNS = Number(process.env.BENCH_RUNS ?? 5);
const IDLE_MS = Number(process.env.BENCH_IDLE_SECONDS ?? 20) * 1000;
const MiB = 1024;

const field = (text) => `::-p-xpath(//label[.//text()[normalize-space()='${text}']]//input)`;

/** Every process below `root`, with its command name and PSS in KiB. */
function processTree(root) {
  const parents = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(entry), {
        parent: Number(fields[1]),
        name: stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')),
      });
    } catch {
      // gone meanwhile
    }
  }
  const tree = [root];
  for (let i = 0; i < tree.length; i++) {
    for (const [pid, { parent }] of parents) if (parent === tree[i]) tree.push(pid);
  }
  return tree.map((pid) => {
    const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    const pss = Number(/^Pss:\s+(\d+) kB/m.exec(rollup)?.[1] ?? 0);
    const rss = Number(/^Rss:\s+(\d+) kB/m.exec(rollup)?.[1] ?? 0);
    return { pid, name: parents.get(pid)?.name ?? '?', pss, rss };
  });
}

/** Milliseconds from spawning the program to the sign-in screen's largest paint. */
async function startUp() {
  const spawned = Date.now();
  const host = await launchHost();
  try {
    await host.page.waitForSelector(field('E-mail'), { timeout: UI_TIMEOUT_MS });
    const painted = await host.page.evaluate(
      () =>
        new Promise((resolve) => {
          new PerformanceObserver((list) => {
            const last = list.getEntries().at(-1);
            resolve(performance.timeOrigin + (last.renderTime || last.loadTime));
          }).observe({ type: 'largest-contentful-paint', buffered: true });
        }),
    );
    return painted - spawned;
  } finally {
    await stopHost(host);
  }
}

async function signIn() {
  const host = await launchHost();
  const { page } = host;
  await page.locator(field('E-mail')).fill('bruno.costa@demo.korvel.test');
  await page.locator(field('Senha')).fill(requiredEnv('KORVEL_DEMO_PASSWORD'));
  await page.locator('::-p-aria(Entrar)').click();
  await page.waitForSelector('[data-testid="signed-in-user"]', { timeout: UI_TIMEOUT_MS });
  await stopHost(host);
}

async function idleMemory() {
  const host = await launchHost();
  try {
    await host.page.waitForSelector('[data-testid="signed-in-user"]', { timeout: UI_TIMEOUT_MS });
    // The remote debugging connection is not part of a user's program.
    host.browser.disconnect();
    await sleep(IDLE_MS);
    return processTree(host.child.pid);
  } finally {
    await stopHost(host);
  }
}

const times = [];
for (let run = 0; run < RUNS; run++) times.push(await startUp());
times.sort((a, b) => a - b);
console.log(
  `start-up to the painted sign-in screen, ${RUNS} runs (ms): ${times.map(Math.round).join(', ')}`,
);
console.log(`  median ${Math.round(times[Math.floor(times.length / 2)])} ms`);

await signIn();
const processes = await idleMemory();
console.log(`signed in, idle ${IDLE_MS / 1000} s:`);
for (const p of processes) {
  console.log(
    `  ${String(p.pid).padStart(7)} ${p.name.padEnd(16)} PSS ${(p.pss / MiB).toFixed(1).padStart(6)} MiB  RSS ${(p.rss / MiB).toFixed(1).padStart(6)} MiB`,
  );
}
const total = processes.reduce((sum, p) => sum + p.pss, 0);
console.log(`  summed PSS ${(total / MiB).toFixed(1)} MiB over ${processes.length} processes`);
