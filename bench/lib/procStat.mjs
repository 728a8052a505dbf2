// A process's or thread's /proc stat line, split. The command name may hold spaces and
// parentheses; the fields after its closing parenthesis do not.
import fs from 'node:fs';

/**
 * `comm`, and the fields after it from the state on: `fields[1]` is the parent's pid,
 * `fields[7]` the minor page faults, `fields[19]` the start time in clock ticks since boot.
 * Throws when the process is gone.
 */
export function readStat(statPath) {
  const stat = fs.readFileSync(statPath, 'utf8');
  const close = stat.lastIndexOf(')');
  return { comm: stat.slice(stat.indexOf('(') + 1, close), fields: stat.slice(close + 2).split(' ') };
}
