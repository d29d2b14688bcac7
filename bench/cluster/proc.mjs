// Readings from /proc: the CPU time of a process with its children (PostgreSQL's backends), and how many
// connections a local port has accepted (which node holds which sockets).
import { readdirSync, readFileSync } from 'node:fs';
import { cpuMs } from '../realtime/server_process.mjs';

function parentOf(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
}

// CPU time so far of `pid` and of its living children, in milliseconds. A child that ended between two
// readings takes its time with it, so the children should live as long as the measurement (a pool's
// connections do).
export function cpuWithChildrenMs(pid) {
  let total = cpuMs(pid);
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (parentOf(Number(entry)) === pid) total += cpuMs(Number(entry));
    } catch {
      // ended between the listing and the reading
    }
  }
  return total;
}

// Established TCP connections whose local end is 127.0.0.1:`port`: the connections a server has accepted.
export function acceptedConnections(port) {
  const local = `0100007F:${port.toString(16).toUpperCase().padStart(4, '0')}`;
  const ESTABLISHED = '01';
  return readFileSync('/proc/net/tcp', 'utf8')
    .split('\n')
    .slice(1)
    .map((line) => line.trim().split(/\s+/))
    .filter((fields) => fields[1] === local && fields[3] === ESTABLISHED).length;
}
