// The texts of the thread screens, quoted exactly.

export const MENTION_HELP = "@agent asks this layer's agent; @business-agent, @ux-agent, @technical-agent";
export const NEW_THREAD_PLACEHOLDER = `Start a thread… (${MENTION_HELP})`;
export const REPLY_PLACEHOLDER = 'Reply… (@agent to ask the agent)';
export const AGENT_REPLYING = 'Agent is replying…';
export const AGENT_LABEL = 'agent';
export const UNKNOWN_AUTHOR = 'unknown';

export const POST = 'Post';
export const REPLY = 'Reply';
export const CANCEL = 'Cancel';
export const ANSWER_AND_RESOLVE = 'Answer card & resolve';

export const REOPEN = 'Reopen';
export const RESOLVE = 'Resolve';
export const RESOLVE_INTO_ANSWER = 'Resolve into answer…';
export const RESOLVE_INTO_PROPOSAL = 'Resolve into diff proposal (agent)';

export const agentFailed = (error: string) => `Agent failed: ${error}`;
export const agentNotStarted = (text: string) => `Agent not started: ${text}`;
