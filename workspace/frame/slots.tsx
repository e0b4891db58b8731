import type { Node } from '@tarvix/client/model';
import { type ComponentType, createContext, type ReactNode, useContext } from 'react';
import type { Route } from './route';

export type Navigate = (route: Route) => void;

export interface ViewProps {
  projectId: string;
  navigate: Navigate;
}

export interface LayerViewProps extends ViewProps {
  node: Node;
  layerId: string;
  /** The card to open, from the route. */
  cardId: string | undefined;
}

export interface NodeViewProps extends ViewProps {
  node: Node;
}

/**
 * The views other screen groups draw inside the frame. Each is optional: the
 * frame shows a plain stand-in (or nothing) until one is given.
 */
export interface FrameSlots {
  LayerView?: ComponentType<LayerViewProps>;
  ImpactView?: ComponentType<NodeViewProps>;
  NodeThreads?: ComponentType<NodeViewProps>;
  BranchesPage?: ComponentType<ViewProps>;
  MapPage?: ComponentType<ViewProps>;
}

const SlotsContext = createContext<FrameSlots>({});

export function FrameSlotsProvider({ slots, children }: { slots: FrameSlots; children: ReactNode }) {
  return <SlotsContext.Provider value={slots}>{children}</SlotsContext.Provider>;
}

export function useFrameSlots(): FrameSlots {
  return useContext(SlotsContext);
}
