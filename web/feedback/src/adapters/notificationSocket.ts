// The local feedback server's notification socket: reconnects with a capped back-off until
// stopped. The token goes in the first message after opening, never in the address, which
// servers and proxies write to their logs.

export type TokenSource = () => string | null | undefined | Promise<string | null | undefined>;

export const FIRST_RECONNECT_DELAY_MS = 1000;
export const MAX_RECONNECT_DELAY_MS = 30_000;

export function notificationSocketAddress(socketAddress: string, projectId: string): string {
  return `${socketAddress.replace(/\/+$/, '')}?project_id=${encodeURIComponent(projectId)}`;
}

export function subscribeNotificationSocket(
  socketAddress: string,
  projectId: string | undefined,
  _userId: string,
  onChange: () => void,
  getToken?: TokenSource,
): () => void {
  if (typeof WebSocket === 'undefined' || !projectId) return () => undefined;
  let stopped = false;
  let delay = FIRST_RECONNECT_DELAY_MS;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let socket: WebSocket | undefined;

  const scheduleReconnect = () => {
    if (stopped) return;
    timer = setTimeout(connect, delay);
    delay = Math.min(delay * 2, MAX_RECONNECT_DELAY_MS);
  };

  async function connect(): Promise<void> {
    timer = undefined;
    let token: string | null | undefined;
    try {
      token = await getToken?.();
    } catch {
      token = undefined;
    }
    if (stopped) return;
    try {
      socket = new WebSocket(notificationSocketAddress(socketAddress, projectId!));
    } catch {
      scheduleReconnect();
      return;
    }
    const current = socket;
    current.onopen = () => {
      delay = FIRST_RECONNECT_DELAY_MS;
      if (token) current.send(JSON.stringify({ type: 'auth', token }));
    };
    current.onmessage = (message) => {
      if (typeof message.data !== 'string') return;
      try {
        const parsed = JSON.parse(message.data) as { type?: unknown } | null;
        if (parsed && parsed.type === 'new_notification') onChange();
      } catch {
        // not JSON: ignored
      }
    };
    current.onerror = () => undefined; // a close follows
    current.onclose = () => {
      if (socket === current) socket = undefined;
      scheduleReconnect();
    };
  }

  void connect();
  return () => {
    stopped = true;
    if (timer !== undefined) clearTimeout(timer);
    socket?.close();
    socket = undefined;
  };
}
