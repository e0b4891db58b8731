import { lazy } from 'react';
import { OnDemand } from '../ui/OnDemand';

// The Markdown parser and its extensions load with the first preview shown.
const Preview = lazy(() => import('./GfmPreview').then((m) => ({ default: m.GfmPreview })));

/** GitHub Flavored Markdown, loaded on demand; nothing is shown for the moment it takes. */
export function MarkdownPreview(props: { text: string; className?: string }) {
  return (
    <OnDemand>
      <Preview {...props} />
    </OnDemand>
  );
}
