/** Reads a server-sent event stream to its end, one parsed JSON event per message. */
export async function readEvents(
  url: string,
  headers: Record<string, string> = {},
): Promise<Record<string, unknown>[]> {
  const response = await fetch(url, { headers: { accept: 'text/event-stream', ...headers } });
  if (!response.ok || !response.body) throw new Error(`event stream answered ${response.status}`);
  expectEventStream(response.headers.get('content-type'));
  const events: Record<string, unknown>[] = [];
  const decoder = new TextDecoder();
  let buffer = '';
  const reader = response.body.getReader();
  for (;;) {
    const { value, done } = await reader.read();
    if (done) break;
    buffer += decoder.decode(value, { stream: true });
    let end = buffer.indexOf('\n\n');
    while (end >= 0) {
      const message = buffer.slice(0, end);
      buffer = buffer.slice(end + 2);
      const data = message
        .split('\n')
        .filter((line) => line.startsWith('data:'))
        .map((line) => line.slice(5).trimStart())
        .join('\n');
      if (data) events.push(JSON.parse(data) as Record<string, unknown>);
      end = buffer.indexOf('\n\n');
    }
  }
  return events;
}

function expectEventStream(type: string | null): void {
  if (!type?.startsWith('text/event-stream')) throw new Error(`not an event stream: ${type}`);
}
