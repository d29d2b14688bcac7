// Side-by-side tables of a run, in Markdown; each side's figures of a phase as soon as it ends; the figures
// as JSON, rewritten after every phase so a run stopped half-way leaves what it measured.
import { renameSync, writeFileSync } from 'node:fs';

const P99_TARGET_MS = 10;

export const fixed = (value, digits = 1) =>
  value === null || value === undefined ? '—' : value.toFixed(digits);

export function table(header, rows) {
  return [
    `| ${header.join(' | ')} |`,
    `|${header.map(() => '---').join('|')}|`,
    ...rows.map((cells) => `| ${cells.join(' | ')} |`),
  ].join('\n');
}

// A latency of a phase's figures `r`; one that fell among the requests not answered in time is only known to
// be longer than the grace period they were waited for.
export const latency = (r, value, digits = 2) =>
  value === null && r.unanswered > 0 ? `> ${r.graceSeconds * 1000}` : fixed(value, digits);
export const latencies = (r) =>
  `${latency(r, r.p50)} / ${latency(r, r.p90)} / ${latency(r, r.p99)} / ${latency(r, r.max, 1)}`;
export const machine = (r) =>
  `${fixed(r.machine.busyShare * 100, 0)} % busy, load ${fixed(r.machine.loadAverage, 1)} on ${r.machine.cores} cores`;
const cpuPerRequest = (r) => fixed(r.serverCpuMsPerRequest, 2);

export const SIDE_NAMES = [
  ['korvel', 'korvel-server'],
  ['reference', 'reference (Fastify + pg)'],
];
const sideName = (side) => SIDE_NAMES.find(([key]) => key === side)[1];

// The rows of an endpoint's phase: [label, cell(figures)].
export function phaseRows(phase, { rate, seconds, concurrency }) {
  if (phase === 'fixedRate')
    return [
      [`${rate}/s for ${seconds} s: p50 / p90 / p99 / max (ms)`, latencies],
      [
        '  answered / errors / not answered in time',
        (r) => `${r.count} / ${r.errors} / ${r.unanswered}`,
      ],
      ['  generator late by at most (ms)', (r) => fixed(r.worstSendLagMs, 1)],
      ['  server CPU per request (ms)', cpuPerRequest],
      ['  machine meanwhile', machine],
    ];
  return [
    [`maximum throughput, ${concurrency} callers (requests/s)`, (r) => fixed(r.perSecond, 0)],
    ['  p50 / p90 / p99 / max there (ms)', latencies],
    ['  errors / not answered in time', (r) => `${r.errors} / ${r.unanswered}`],
    ['  server CPU per request (ms)', cpuPerRequest],
    ['  machine meanwhile', machine],
  ];
}

// What a phase's figures cannot show in a cell.
export function phaseNotes(r) {
  const notes = [];
  if (r.unanswered > 0)
    notes.push(
      `${r.unanswered} of ${r.count + r.errors + r.unanswered} still outstanding ${r.graceSeconds} s after ` +
        'the end: more came than it got through, so the latencies marked ">" are only lower bounds',
    );
  if (r.idleAfterSeconds === null)
    notes.push(`still busy ${r.graceSeconds} s after the end, with what was left unanswered`);
  return notes;
}

// One side's figures of one phase, printed as soon as it ends: the rows of the final table in one column.
export function phaseFigures(title, side, rows, figures) {
  const name = sideName(side);
  return [
    `${name}, ${title}:`,
    '',
    table(
      ['', name],
      rows.map(([label, cell]) => [label, cell(figures)]),
    ),
    ...phaseNotes(figures).map((note) => `\n${name}: ${note}.`),
    '',
  ].join('\n');
}

// The same rows, a column a side; `figuresOf(side)` gives that side's figures.
export function sideBySide(rows, figuresOf) {
  return table(
    ['', ...SIDE_NAMES.map(([, name]) => name)],
    rows.map(([label, cell]) => [label, ...SIDE_NAMES.map(([side]) => cell(figuresOf(side)))]),
  );
}

// Every note of a run's results, each naming its side, endpoint and phase, as lines ending with a blank one.
export function resultNotes(results) {
  const notes = SIDE_NAMES.flatMap(([side, name]) =>
    Object.entries(results[side]).flatMap(([endpoint, phases]) =>
      Object.entries(phases).flatMap(([phase, figures]) =>
        phaseNotes(figures).map((note) => `- ${name}, ${endpoint} ${phase}: ${note}.`),
      ),
    ),
  );
  return notes.length > 0 ? [...notes, ''] : [];
}

export const PHASE_TITLES = { fixedRate: 'fixed rate', maximum: 'maximum throughput' };

// One endpoint's fixed-rate and maximum-throughput figures, a column a side.
export function endpointTable(results, endpoint, settings) {
  const rows = Object.keys(PHASE_TITLES).flatMap((phase) =>
    phaseRows(phase, settings).map(([label, cell]) => [label, (r) => cell(r[phase])]),
  );
  return sideBySide(rows, (side) => results[side][endpoint]);
}

export function p99Verdict(what, r, targetMs) {
  const verdict = r.p99 !== null && r.p99 <= targetMs ? 'met' : 'NOT met';
  return `${what}: p99 ${latency(r, r.p99)} ms (target ≤ ${targetMs} ms) — ${verdict}`;
}

// Written whole to a neighbour first, so a run stopped while writing leaves the previous version.
export function writeJsonReport(path, report) {
  writeFileSync(`${path}.partial`, `${JSON.stringify(report, null, 2)}\n`);
  renameSync(`${path}.partial`, path);
}

export function formatReport({ date, settings, responseBytes, results }) {
  return [
    `GET /api/korvel/channels, viewer in ${settings.conversations} conversations, ${responseBytes} bytes ` +
      `per answer; ${date}`,
    '',
    endpointTable(results, 'channels', settings),
    '',
    ...resultNotes(results),
    p99Verdict(
      `korvel-server at ${settings.rate}/s`,
      results.korvel.channels.fixedRate,
      P99_TARGET_MS,
    ),
  ].join('\n');
}
