// A stand-in of a local feedback server: reports, plan status, notifications with their socket,
// similar requests and votes, changelog and quick questions. Answers can be swapped per path.
import type { WebSocket } from 'ws';
import { json, startStandIn, type Answer, type RecordedRequest, type StandInServer } from './http';

type Row = Record<string, unknown>;

export interface LocalServerStandIn extends StandInServer {
  reports: Row[];
  notifications: Row[];
  planStatus: Map<string, Row>;
  similar: Row[];
  votes: Row[];
  changelog: Row[];
  assumptions: Row[];
  responses: Row[];
  /** Messages received on notification sockets, with each socket's address. */
  socketMessages: { url: string; message: string }[];
  socketUrls: string[];
  /** Answers instead of the built-in ones for matching requests (first match wins). */
  overrides: { method?: string; path: RegExp; answer: (request: RecordedRequest) => Answer | 'hang' | 'cut' }[];
  notifyAll(): number;
  /** Refuses socket upgrades while true. */
  refuseSockets: boolean;
}

export async function startLocalServerStandIn(options: { port?: number } = {}): Promise<LocalServerStandIn> {
  const reports: Row[] = [];
  const notifications: Row[] = [];
  const planStatus = new Map<string, Row>();
  const similar: Row[] = [];
  const votes: Row[] = [];
  const changelog: Row[] = [];
  const assumptions: Row[] = [];
  const responses: Row[] = [];
  const socketMessages: LocalServerStandIn['socketMessages'] = [];
  const socketUrls: string[] = [];
  const overrides: LocalServerStandIn['overrides'] = [];
  const sockets = new Set<WebSocket>();
  const voted = new Set<string>();

  const server = await startStandIn((request) => {
    const override = overrides.find((o) => (!o.method || o.method === request.method) && o.path.test(request.path));
    if (override) return override.answer(request);
    const { method, path } = request;
    if (method === 'POST' && path === '/api/feedback') {
      const event = request.json as Row | undefined;
      if (!event || typeof event.title !== 'string') return json(422, { error: 'Invalid report', details: [{ message: 'title is required' }] });
      reports.push(event);
      return json(201, { id: `report-${reports.length}`, event_id: event.event_id });
    }
    if (method === 'GET' && path === '/api/notifications') {
      const project = request.query.get('project_id');
      const data = notifications.filter((n) => !project || n.project_id === project);
      return json(200, { success: true, data, unread_count: data.filter((n) => n.read === false).length });
    }
    const read = /^\/api\/notifications\/([^/]+)\/read$/.exec(path);
    if (method === 'PATCH' && read) {
      for (const n of notifications) if (n.id === decodeURIComponent(read[1])) n.read = true;
      return json(200, { success: true });
    }
    if (method === 'POST' && path === '/api/notifications/mark-all-read') {
      const project = (request.json as Row | undefined)?.project_id;
      for (const n of notifications) if (!project || n.project_id === project) n.read = true;
      return json(200, { success: true });
    }
    const plan = /^\/api\/projects\/([^/]+)\/plan-status$/.exec(path);
    if (method === 'GET' && plan) {
      const status = planStatus.get(decodeURIComponent(plan[1]));
      return status ? json(200, { success: true, data: status }) : json(404, { success: false });
    }
    if (method === 'GET' && path === '/api/feedback/similar') {
      const q = (request.query.get('q') ?? '').toLowerCase();
      return json(200, { data: similar.filter((s) => String(s.title).toLowerCase().split(' ').some((word) => word.length > 3 && q.includes(word))) });
    }
    const vote = /^\/api\/feedback\/clusters\/([^/]+)\/vote$/.exec(path);
    if (method === 'POST' && vote) {
      const id = decodeURIComponent(vote[1]);
      votes.push({ id, ...(request.json as Row) });
      const item = similar.find((s) => s.id === id);
      if (!item) return json(404, { error: 'not found' });
      const nowVoted = !voted.has(id);
      if (nowVoted) voted.add(id);
      else voted.delete(id);
      item.vote_count = Number(item.vote_count ?? 0) + (nowVoted ? 1 : -1);
      return json(200, { voted: nowVoted, vote_count: item.vote_count });
    }
    if (method === 'GET' && /^\/api\/changelog\/[^/]+$/.test(path)) return json(200, { data: changelog });
    if (method === 'GET' && /^\/api\/assumptions\/[^/]+\/active$/.test(path)) return json(200, { data: assumptions });
    const respond = /^\/api\/assumptions\/([^/]+)\/respond$/.exec(path);
    if (method === 'POST' && respond) {
      responses.push({ id: decodeURIComponent(respond[1]), ...(request.json as Row) });
      return json(200, { success: true });
    }
    return json(404, { error: 'not found' });
  }, options.port);

  const standIn: LocalServerStandIn = {
    ...server,
    reports,
    notifications,
    planStatus,
    similar,
    votes,
    changelog,
    assumptions,
    responses,
    socketMessages,
    socketUrls,
    overrides,
    refuseSockets: false,
    notifyAll: () => {
      for (const socket of sockets) socket.send(JSON.stringify({ type: 'new_notification' }));
      return sockets.size;
    },
  };

  server.sockets.on('connection', (socket, upgrade) => {
    const url = upgrade.url ?? '/';
    socketUrls.push(url);
    if (standIn.refuseSockets || !url.startsWith('/api/notifications/ws')) {
      socket.terminate();
      return;
    }
    sockets.add(socket);
    socket.on('message', (data) => socketMessages.push({ url, message: String(data) }));
    socket.on('close', () => sockets.delete(socket));
  });
  return standIn;
}
