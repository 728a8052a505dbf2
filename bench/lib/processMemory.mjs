// Memory of a program's processes as the kernel accounts it per process: private resident memory
// (Private_Clean + Private_Dirty: what this process alone holds, its heaps above all) and the
// proportional set size (Pss: shared pages split between the processes that map them). VmRSS
// counts every shared library again in each process, so a sum of it moves with the number of
// processes, not with what any of them holds.
import fs from 'node:fs';
import { readStat } from './procStat.mjs';

/** Private and proportional resident memory of one process in KiB, or null once it is gone. */
export function readProcessMemory(pid) {
  let text;
  try {
    text = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
  } catch {
    return null;
  }
  const kib = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(text)?.[1] ?? 0);
  return { private: kib('Private_Clean') + kib('Private_Dirty'), pss: kib('Pss') };
}

/** Every process below `root` (not `root` itself), as { pid, comm, started } in start order. */
export function descendants(root) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try {
      stat = readStat(`/proc/${entry}/stat`);
    } catch {
      continue; // Gone meanwhile.
    }
    const { comm, fields } = stat;
    const ppid = Number(fields[1]);
    if (!children.has(ppid)) children.set(ppid, []);
    children.get(ppid).push({ pid: Number(entry), comm, started: Number(fields[19]) });
  }
  const found = [];
  const seen = new Set();
  const walk = (pid) => {
    for (const child of children.get(pid) ?? []) {
      if (seen.has(child.pid)) continue;
      seen.add(child.pid);
      found.push(child);
      walk(child.pid);
    }
  };
  walk(root);
  return found.sort((a, b) => a.started - b.started || a.pid - b.pid);
}

/**
 * The memory of the processes below `root` in MiB, by role: the shell (the program itself), the
 * web processes (the first one started apart: the page the program opened), and the rest
 * (network process and other helpers).
 */
export function programMemory(root, { shell = () => false } = {}) {
  const roles = { shell: [], page: [], otherWeb: [], helpers: [] };
  let firstWeb = true;
  for (const p of descendants(root)) {
    const memory = readProcessMemory(p.pid);
    if (!memory) continue;
    const sample = { pid: p.pid, comm: p.comm, privateMiB: memory.private / 1024, pssMiB: memory.pss / 1024 };
    if (p.comm.startsWith('WebKitWebProces')) {
      (firstWeb ? roles.page : roles.otherWeb).push(sample);
      firstWeb = false;
    } else if (shell(p)) roles.shell.push(sample);
    else roles.helpers.push(sample);
  }
  const sum = (list, key) => list.reduce((total, s) => total + s[key], 0);
  const all = Object.values(roles).flat();
  return {
    webProcesses: roles.page.length + roles.otherWeb.length,
    shell: sum(roles.shell, 'privateMiB'),
    page: sum(roles.page, 'privateMiB'),
    otherWeb: sum(roles.otherWeb, 'privateMiB'),
    helpers: sum(roles.helpers, 'privateMiB'),
    private: sum(all, 'privateMiB'),
    pss: sum(all, 'pssMiB'),
  };
}
