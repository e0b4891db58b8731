import '@testing-library/jest-dom/vitest';
import type { Node } from '@tarvix/client/model';
import { cleanup, render, screen, waitFor } from '@testing-library/react';
import type { ReactElement } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { Providers } from '../layer/pageHarness.testing';
import { CardThreads, NodeThreads, ThreadsTab } from './index';
import { startCloud } from './threadsHarness.testing';

const node: Node = {
  id: 'N1',
  projectId: 'P1',
  parentId: null,
  kind: 'feature',
  slug: 'f',
  title: 'Feature',
  status: 'shaping',
  branch: null,
  layers: [],
};

let close: (() => Promise<void>) | undefined;
afterEach(async () => {
  cleanup();
  await close?.();
  close = undefined;
});

describe('thread targets', () => {
  it.each<[string, ReactElement, string, boolean]>([
    ['layer tab', <ThreadsTab projectId="P1" layerId="L1" />, 'targetType=layer&targetId=L1', false],
    [
      'node panel',
      <NodeThreads projectId="P1" navigate={() => undefined} node={node} />,
      'targetType=node&targetId=N1',
      false,
    ],
    ['card discussion', <CardThreads projectId="P1" cardId="C1" />, 'targetType=card&targetId=C1', true],
  ])('%s reads the threads of its target', async (_name, element, query, compact) => {
    const cloud = await startCloud({ threads: [] });
    close = cloud.close;
    const view = render(<Providers serverUrl={cloud.url}>{element}</Providers>);
    await waitFor(() => expect(cloud.received.some((r) => r.url.startsWith('/threads?'))).toBe(true));
    expect(cloud.received.find((r) => r.url.startsWith('/threads?'))?.url).toBe(
      `/threads?projectId=P1&${query}`,
    );
    expect(screen.getByRole('textbox', { name: 'New thread' })).toBeInTheDocument();
    // The compact list leaves the margin to the card panel around it.
    expect(view.container.firstElementChild?.classList.contains('p-3')).toBe(!compact);
  });
});
