import { Tooltip } from '../ui';
import { type LayerStateName, layerStateDot, layerStateLabel } from './look';

export function LayerDot({ state, tooltip }: { state: LayerStateName; tooltip?: string }) {
  const label = tooltip ?? layerStateLabel[state];
  return (
    <Tooltip content={label}>
      <span
        role="img"
        aria-label={label}
        className={`inline-block size-2 shrink-0 rounded-full ${layerStateDot[state]}`}
      />
    </Tooltip>
  );
}
