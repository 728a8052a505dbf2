// A stand-in of the hosted feedback service that speaks what its JavaScript client sends:
// REST rows (insert, select with filters, order and limit, single-object answers), remote
// procedures answering bare values, storage uploads and public addresses, and the realtime
// socket (protocol 2.0.0 array frames). Answers follow what the client was recorded to expect.
import type { WebSocket } from 'ws';
import { json, startStandIn, type Answer, type RecordedRequest, type StandInServer } from './http';

type Row = Record<string, unknown>;

export interface ProjectPlan {
  plan_id?: string | null;
  plan?: string | null;
  plan_limits?: Record<string, unknown> | null;
}

export interface StoredObject {
  contentType: string;
  bytes: Buffer;
}

export interface RealtimeFrame {
  joinRef: string | null;
  ref: string | null;
  topic: string;
  event: string;
  payload: Record<string, unknown>;
}

interface Subscription {
  socket: WebSocket;
  topic: string;
  joinRef: string | null;
  bindings: { id: number; event: string; schema: string; table: string; filter?: string }[];
}

/** A fault to answer instead of the real thing, for requests whose path matches. */
export interface Fault {
  path: RegExp;
  answer: Answer | 'hang' | 'cut';
  times?: number;
}

export interface HostedServiceStandIn extends StandInServer {
  /** Publishable key the stand-in accepts (the client's apikey header). */
  key: string;
  tables: Record<string, Row[]>;
  projects: Map<string, ProjectPlan>;
  usage: Map<string, number>;
  objects: Map<string, StoredObject>;
  frames: RealtimeFrame[];
  faults: Fault[];
  /** Sends a change of a notifications row to every matching realtime subscription. */
  emitChange(eventType: 'INSERT' | 'UPDATE' | 'DELETE', record: Row, oldRecord?: Row): number;
  subscriptions(): { topic: string; filter?: string }[];
}

const OBJECT_ACCEPT = 'application/vnd.pgrst.object+json';

function notSingle(count: number): Answer {
  return json(406, {
    code: 'PGRST116',
    details: `The result contains ${count} rows`,
    hint: null,
    message: 'JSON object requested, multiple (or no) rows returned',
  });
}

function rowsAnswer(request: RecordedRequest, rows: unknown[]): Answer {
  const accept = String(request.headers.accept ?? '');
  if (accept.includes(OBJECT_ACCEPT)) return rows.length === 1 ? json(200, rows[0]) : notSingle(rows.length);
  return json(200, rows);
}

/** PostgREST-style filters of the query (`col=eq.value`), without the reserved keys. */
function matches(row: Row, query: URLSearchParams): boolean {
  for (const [column, condition] of query) {
    if (['select', 'order', 'limit', 'offset', 'columns'].includes(column)) continue;
    const [operator, ...rest] = condition.split('.');
    const value = rest.join('.');
    const cell = row[column];
    if (operator === 'eq' && String(cell) !== value) return false;
    if (operator === 'neq' && String(cell) === value) return false;
    if (operator === 'is' && !(value === 'null' ? cell === null || cell === undefined : String(cell) === value)) return false;
  }
  return true;
}

function pick(row: Row, select: string | null): Row {
  if (!select || select === '*') return row;
  const out: Row = {};
  for (const column of select.split(',').map((c) => c.trim())) out[column] = row[column];
  return out;
}

function applyOrder(rows: Row[], order: string | null): Row[] {
  if (!order) return rows;
  const [column, direction] = order.split('.');
  const sign = direction === 'desc' ? -1 : 1;
  return [...rows].sort((a, b) => (String(a[column]) < String(b[column]) ? -sign : String(a[column]) > String(b[column]) ? sign : 0));
}

export async function startHostedServiceStandIn(options: { key?: string; port?: number } = {}): Promise<HostedServiceStandIn> {
  const key = options.key ?? `sb_publishable_${'standInKey_0123456789abcdefghi'.padEnd(31, 'x')}`;
  const tables: Record<string, Row[]> = { feedback: [], feedback_context: [], plans: [], notifications: [] };
  const projects = new Map<string, ProjectPlan>();
  const usage = new Map<string, number>();
  const objects = new Map<string, StoredObject>();
  const frames: RealtimeFrame[] = [];
  const faults: Fault[] = [];
  const live: Subscription[] = [];
  let nextBindingId = 1000;
  let origin = '';

  const rpc: Record<string, (args: Row, request: RecordedRequest) => Answer> = {
    get_project_plan: (args, request) => {
      const plan = projects.get(String(args.p_project_id));
      return rowsAnswer(request, plan ? [{ plan_id: null, plan: null, plan_limits: null, ...plan }] : []);
    },
    increment_project_usage: (args) => {
      const id = `${args.p_project_id}:${args.p_month}`;
      const count = usage.get(id) ?? 0;
      if (typeof args.p_max_tickets === 'number' && count >= args.p_max_tickets) return json(200, -1);
      usage.set(id, count + 1);
      return json(200, count + 1);
    },
    get_project_usage: (args) => json(200, usage.get(`${args.p_project_id}:${args.p_month}`) ?? 0),
  };

  function rest(request: RecordedRequest, table: string): Answer {
    const rows = (tables[table] ??= []);
    if (request.method === 'POST') {
      const body = request.json;
      const added = (Array.isArray(body) ? body : [body]).filter((row): row is Row => typeof row === 'object' && row !== null);
      rows.push(...added);
      return { status: 201 };
    }
    if (request.method === 'PATCH') {
      const change = (request.json ?? {}) as Row;
      for (const row of rows) if (matches(row, request.query)) Object.assign(row, change);
      return { status: 204 };
    }
    if (request.method === 'GET') {
      let found = applyOrder(rows.filter((row) => matches(row, request.query)), request.query.get('order'));
      const limit = Number(request.query.get('limit'));
      if (limit > 0) found = found.slice(0, limit);
      return rowsAnswer(request, found.map((row) => pick(row, request.query.get('select'))));
    }
    return json(405, { message: 'method not allowed' });
  }

  function storage(request: RecordedRequest, rest: string): Answer {
    const publicPrefix = 'object/public/';
    if (request.method === 'GET' && rest.startsWith(publicPrefix)) {
      const object = objects.get(decodeURIComponent(rest.slice(publicPrefix.length)));
      return object ? { status: 200, body: object.bytes, headers: { 'content-type': object.contentType } } : json(404, { message: 'Object not found' });
    }
    if (request.method === 'POST' && rest.startsWith('object/')) {
      const name = decodeURIComponent(rest.slice('object/'.length));
      if (objects.has(name) && request.headers['x-upsert'] !== 'true') {
        return json(400, { statusCode: '409', error: 'Duplicate', message: 'The resource already exists' });
      }
      objects.set(name, { contentType: String(request.headers['content-type'] ?? 'application/octet-stream'), bytes: request.body });
      return json(200, { Key: name, Id: `obj-${objects.size}` });
    }
    return json(400, { message: 'unsupported storage request' });
  }

  const server = await startStandIn((request) => {
    const fault = faults.find((f) => f.path.test(request.path));
    if (fault) {
      if (fault.times !== undefined && --fault.times <= 0) faults.splice(faults.indexOf(fault), 1);
      return fault.answer;
    }
    const publicObject = /^\/storage\/v1\/(object\/public\/.+)$/.exec(request.path);
    if (publicObject && request.method === 'GET') return storage(request, publicObject[1]);
    if (request.headers.apikey !== key) return json(401, { message: 'Invalid API key' });
    const restMatch = /^\/rest\/v1\/(.+)$/.exec(request.path);
    if (restMatch) {
      const rpcMatch = /^rpc\/(.+)$/.exec(restMatch[1]);
      if (rpcMatch) {
        const procedure = rpc[rpcMatch[1]];
        return procedure ? procedure((request.json ?? {}) as Row, request) : json(404, { code: 'PGRST202', message: 'function not found' });
      }
      return rest(request, decodeURIComponent(restMatch[1]));
    }
    const storageMatch = /^\/storage\/v1\/(.+)$/.exec(request.path);
    if (storageMatch) return storage(request, storageMatch[1]);
    return json(404, { message: 'not found' });
  }, options.port);
  origin = server.origin;

  const send = (socket: WebSocket, frame: [string | null, string | null, string, string, unknown]) => socket.send(JSON.stringify(frame));

  server.sockets.on('connection', (socket, upgrade) => {
    const url = new URL(upgrade.url ?? '/', origin);
    if (url.pathname !== '/realtime/v1/websocket' || url.searchParams.get('apikey') !== key) {
      socket.close(1008, 'refused');
      return;
    }
    socket.on('message', (data) => {
      let parsed: unknown;
      try {
        parsed = JSON.parse(String(data));
      } catch {
        return;
      }
      if (!Array.isArray(parsed) || parsed.length !== 5) return;
      const [joinRef, ref, topic, event, payload] = parsed as [string | null, string | null, string, string, Record<string, unknown>];
      frames.push({ joinRef, ref, topic, event, payload });
      if (event === 'heartbeat' && topic === 'phoenix') return send(socket, [null, ref, 'phoenix', 'phx_reply', { status: 'ok', response: {} }]);
      if (event === 'phx_join') {
        const config = (payload.config ?? {}) as { postgres_changes?: { event: string; schema: string; table: string; filter?: string }[] };
        const bindings = (config.postgres_changes ?? []).map((binding) => ({ ...binding, id: nextBindingId++ }));
        live.push({ socket, topic, joinRef, bindings });
        return send(socket, [joinRef, ref, topic, 'phx_reply', { status: 'ok', response: { postgres_changes: bindings } }]);
      }
      if (event === 'phx_leave') {
        for (let i = live.length - 1; i >= 0; i--) if (live[i].socket === socket && live[i].topic === topic) live.splice(i, 1);
        return send(socket, [joinRef, ref, topic, 'phx_reply', { status: 'ok', response: {} }]);
      }
      if (event === 'access_token') return;
    });
    socket.on('close', () => {
      for (let i = live.length - 1; i >= 0; i--) if (live[i].socket === socket) live.splice(i, 1);
    });
  });

  function emitChange(eventType: 'INSERT' | 'UPDATE' | 'DELETE', record: Row, oldRecord: Row = {}): number {
    let sent = 0;
    const row = eventType === 'DELETE' ? oldRecord : record;
    for (const subscription of live) {
      for (const binding of subscription.bindings) {
        if (binding.table !== 'notifications' || (binding.event !== '*' && binding.event !== eventType)) continue;
        if (binding.filter) {
          const [column, condition] = binding.filter.split('=');
          if (condition !== `eq.${String(row[column])}`) continue;
        }
        const columns = Object.keys(row).map((name) => ({ name, type: typeof row[name] === 'boolean' ? 'bool' : 'text' }));
        const data: Record<string, unknown> = { schema: 'public', table: 'notifications', commit_timestamp: new Date().toISOString(), eventType, type: eventType, columns, errors: null };
        if (eventType !== 'DELETE') data.record = record;
        if (eventType !== 'INSERT') data.old_record = oldRecord;
        send(subscription.socket, [subscription.joinRef, null, subscription.topic, 'postgres_changes', { ids: [binding.id], data }]);
        sent++;
      }
    }
    return sent;
  }

  return {
    ...server,
    key,
    tables,
    projects,
    usage,
    objects,
    frames,
    faults,
    emitChange,
    subscriptions: () => live.flatMap((s) => s.bindings.map((b) => ({ topic: s.topic, filter: b.filter }))),
  };
}
