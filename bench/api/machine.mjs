// What else the machine was doing while a phase ran: its load average and how busy its CPUs were overall
// (from /proc/stat), so figures from a shared machine can be read for what they are.
import { readFileSync } from 'node:fs';
import { cpus, loadavg } from 'node:os';

function cpuTimes() {
  const fields = readFileSync('/proc/stat', 'utf8')
    .split('\n')[0]
    .trim()
    .split(/\s+/)
    .slice(1)
    .map(Number);
  const idle = fields[3] + fields[4]; // idle and iowait
  return { idle, total: fields.reduce((sum, value) => sum + value, 0) };
}

// Starts watching; `finish()` tells the machine's busy share over the interval and the 1-minute load average.
export function watchMachine() {
  const before = cpuTimes();
  return {
    finish() {
      const after = cpuTimes();
      const total = after.total - before.total;
      return {
        busyShare: total > 0 ? 1 - (after.idle - before.idle) / total : 0,
        loadAverage: loadavg()[0],
        cores: cpus().length,
      };
    },
  };
}
