import type { WebSocket } from 'ws';
import type { ProjectNotice } from './notice';

interface Channel {
  socket: WebSocket;
  userId: string;
  tokenHash: string;
}

/** The open live channels, by project. */
export class Hub {
  private readonly byProject = new Map<string, Set<Channel>>();

  add(projectId: string, socket: WebSocket, userId: string, tokenHash: string): void {
    let channels = this.byProject.get(projectId);
    if (!channels) {
      channels = new Set();
      this.byProject.set(projectId, channels);
    }
    const channel: Channel = { socket, userId, tokenHash };
    channels.add(channel);
    socket.on('close', () => {
      channels.delete(channel);
      if (channels.size === 0 && this.byProject.get(projectId) === channels) this.byProject.delete(projectId);
    });
  }

  publish(notices: readonly ProjectNotice[]): void {
    for (const { projectId, notice } of notices) {
      const channels = this.byProject.get(projectId);
      if (!channels) continue;
      const text = JSON.stringify(notice);
      for (const { socket } of channels) {
        if (socket.readyState === socket.OPEN) socket.send(text);
      }
    }
  }

  /** Ends the channels a user may no longer hold: left the project, deactivated, signed out. */
  drop(match: { userId?: string; tokenHash?: string; projectId?: string }): void {
    for (const [projectId, channels] of this.byProject) {
      if (match.projectId !== undefined && match.projectId !== projectId) continue;
      for (const channel of channels) {
        if (match.userId !== undefined && channel.userId !== match.userId) continue;
        if (match.tokenHash !== undefined && channel.tokenHash !== match.tokenHash) continue;
        channel.socket.close(4401, 'access withdrawn');
      }
    }
  }

  size(): number {
    let total = 0;
    for (const channels of this.byProject.values()) total += channels.size;
    return total;
  }

  closeAll(): void {
    for (const channels of this.byProject.values()) {
      for (const { socket } of channels) socket.terminate();
    }
    this.byProject.clear();
  }
}
