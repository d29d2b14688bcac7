// Starting a server under test, reading its address line, and sampling its memory and CPU from /proc.
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';

const START_TIMEOUT_MS = 15_000;
const CLOCK_TICKS_PER_SECOND = 100; // USER_HZ on Linux

export async function startServer(command, args) {
  const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    let seen = '';
    const timer = setTimeout(() => {
      // Not left running behind the benchmark that gave up on it.
      child.kill('SIGKILL');
      reject(new Error(`${command} did not start`));
    }, START_TIMEOUT_MS);
    child.stdout.on('data', (chunk) => {
      seen += chunk;
      const match = seen.match(/listening on (http:\/\/\S+)/);
      if (match) {
        clearTimeout(timer);
        resolve(match[1]);
      }
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`${command} exited with ${code}`));
    });
  });
  child.stdout.resume();
  return {
    url,
    pid: child.pid,
    async stop() {
      // Ended already (by a signal too: Ctrl-C reaches the whole process group).
      if (child.exitCode !== null || child.signalCode !== null) return;
      const exited = new Promise((resolve) => child.once('exit', resolve));
      child.kill('SIGTERM');
      await exited;
    },
  };
}

export function residentBytes(pid) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  return Number(status.match(/^VmRSS:\s+(\d+) kB/m)[1]) * 1024;
}

// The fields of the process's stat line after its command name (field 3 of the line is the first).
function statFields(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  return stat.slice(stat.lastIndexOf(')') + 2).split(' ');
}

const ticksToMs = (a, b) => ((Number(a) + Number(b)) * 1000) / CLOCK_TICKS_PER_SECOND;

// User plus system CPU time of the process so far, in milliseconds (utime and stime).
export function cpuMs(pid) {
  const fields = statFields(pid);
  return ticksToMs(fields[11], fields[12]);
}

// The same of its children it has waited for (cutime and cstime): the time of those that have ended.
export function reapedChildrenCpuMs(pid) {
  const fields = statFields(pid);
  return ticksToMs(fields[13], fields[14]);
}
