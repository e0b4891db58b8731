import { describeError } from '@tarvix/client/errors';
import { Button } from '../ui';
import { CentredCard } from './CentredCard';

// The open project could not be read (the user left it, was removed, or it is
// gone): say why and offer the way back to the list instead of an empty frame.
export function ProjectUnavailable({ error, onSwitch }: { error: unknown; onSwitch: () => void }) {
  return (
    <CentredCard>
      <div className="flex flex-col gap-4">
        <p role="alert" className="text-red-600 text-sm dark:text-red-400">
          {describeError(error)}
        </p>
        <div>
          <Button onClick={onSwitch}>Switch project</Button>
        </div>
      </div>
    </CentredCard>
  );
}
