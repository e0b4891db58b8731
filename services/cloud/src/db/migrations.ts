import type Database from 'better-sqlite3';

// Each entry moves the schema one version up; the index + 1 is the version it
// leaves behind in `user_version`. Never edit a shipped entry: add a new one.
export const MIGRATIONS: readonly string[] = [
  `
  CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);

  CREATE TABLE tenants (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    domain TEXT NOT NULL UNIQUE,
    created_at TEXT NOT NULL
  );

  CREATE TABLE users (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL REFERENCES tenants(id),
    email TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL DEFAULT '',
    is_admin INTEGER NOT NULL DEFAULT 0,
    disabled INTEGER NOT NULL DEFAULT 0,
    invited INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL
  );
  CREATE INDEX users_tenant ON users(tenant_id);

  CREATE TABLE tokens (
    hash TEXT PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES users(id),
    kind TEXT NOT NULL CHECK (kind IN ('session', 'access')),
    created_at TEXT NOT NULL,
    expires_at TEXT,
    revoked_at TEXT
  );
  CREATE INDEX tokens_user ON tokens(user_id);

  CREATE TABLE otp_codes (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    email TEXT NOT NULL,
    code_hash TEXT NOT NULL,
    created_at TEXT NOT NULL,
    expires_at TEXT NOT NULL,
    attempts INTEGER NOT NULL DEFAULT 0,
    used INTEGER NOT NULL DEFAULT 0
  );
  CREATE INDEX otp_codes_email ON otp_codes(email, id);

  CREATE TABLE projects (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL REFERENCES tenants(id),
    name TEXT NOT NULL,
    repo_url TEXT,
    created_at TEXT NOT NULL
  );

  CREATE TABLE members (
    project_id TEXT NOT NULL REFERENCES projects(id),
    user_id TEXT NOT NULL REFERENCES users(id),
    roles TEXT NOT NULL,
    is_admin INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL,
    PRIMARY KEY (project_id, user_id)
  );
  CREATE INDEX members_user ON members(user_id);

  CREATE TABLE nodes (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES projects(id),
    parent_id TEXT REFERENCES nodes(id),
    kind TEXT NOT NULL,
    slug TEXT NOT NULL,
    title TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'shaping',
    branch TEXT,
    impact TEXT,
    created_at TEXT NOT NULL,
    UNIQUE (project_id, slug)
  );
  CREATE INDEX nodes_project ON nodes(project_id);

  CREATE TABLE layers (
    id TEXT PRIMARY KEY,
    node_id TEXT NOT NULL REFERENCES nodes(id),
    project_id TEXT NOT NULL REFERENCES projects(id),
    kind TEXT NOT NULL,
    position INTEGER NOT NULL,
    state TEXT NOT NULL DEFAULT 'draft',
    owner_id TEXT REFERENCES users(id),
    draft_md TEXT NOT NULL DEFAULT '',
    draft_rev INTEGER NOT NULL DEFAULT 0,
    draft_hash TEXT NOT NULL,
    signed_off_by TEXT,
    signed_off_at TEXT,
    signed_off_commit TEXT,
    signed_off_branch TEXT,
    updated_at TEXT NOT NULL,
    UNIQUE (node_id, kind)
  );
  CREATE INDEX layers_project ON layers(project_id);

  CREATE TABLE proposals (
    id TEXT PRIMARY KEY,
    layer_id TEXT NOT NULL REFERENCES layers(id),
    project_id TEXT NOT NULL REFERENCES projects(id),
    run_id TEXT,
    author_id TEXT NOT NULL,
    base_hash TEXT NOT NULL,
    proposed_md TEXT NOT NULL,
    rationale TEXT,
    status TEXT NOT NULL DEFAULT 'pending',
    created_at TEXT NOT NULL,
    decided_by TEXT,
    decided_at TEXT
  );
  CREATE INDEX proposals_layer ON proposals(layer_id, status);

  CREATE TABLE cards (
    id TEXT PRIMARY KEY,
    layer_id TEXT NOT NULL REFERENCES layers(id),
    project_id TEXT NOT NULL REFERENCES projects(id),
    origin_layer_id TEXT REFERENCES layers(id),
    run_id TEXT,
    title TEXT NOT NULL,
    body TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'open',
    rank INTEGER NOT NULL,
    assignee_id TEXT,
    suggested_assignee_role TEXT,
    created_by TEXT NOT NULL,
    created_at TEXT NOT NULL
  );
  CREATE INDEX cards_layer ON cards(layer_id);
  CREATE INDEX cards_project ON cards(project_id, status);

  CREATE TABLE card_answers (
    id TEXT PRIMARY KEY,
    card_id TEXT NOT NULL REFERENCES cards(id),
    author_id TEXT NOT NULL,
    body TEXT NOT NULL,
    applied_in_run_id TEXT,
    created_at TEXT NOT NULL
  );
  CREATE INDEX card_answers_card ON card_answers(card_id);

  CREATE TABLE threads (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES projects(id),
    target_type TEXT NOT NULL,
    target_id TEXT NOT NULL,
    created_by TEXT NOT NULL,
    created_at TEXT NOT NULL,
    resolved_at TEXT
  );
  CREATE INDEX threads_target ON threads(project_id, target_type, target_id);

  CREATE TABLE thread_messages (
    id TEXT PRIMARY KEY,
    thread_id TEXT NOT NULL REFERENCES threads(id),
    author_id TEXT,
    agent_run_id TEXT,
    body TEXT NOT NULL,
    created_at TEXT NOT NULL
  );
  CREATE INDEX thread_messages_thread ON thread_messages(thread_id);

  CREATE TABLE runs (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES projects(id),
    layer_id TEXT,
    session_id TEXT,
    kind TEXT NOT NULL,
    status TEXT NOT NULL,
    harness TEXT NOT NULL,
    actor_id TEXT,
    usage TEXT,
    error TEXT,
    started_at TEXT NOT NULL,
    ended_at TEXT
  );
  CREATE INDEX runs_project ON runs(project_id);

  CREATE TABLE sessions (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES projects(id),
    node_id TEXT NOT NULL,
    layer_id TEXT NOT NULL,
    actor_id TEXT,
    harness TEXT NOT NULL,
    harness_session_id TEXT NOT NULL,
    status TEXT NOT NULL,
    seen_hashes TEXT NOT NULL,
    summary TEXT,
    ttl_ms INTEGER NOT NULL,
    auto_compact INTEGER NOT NULL,
    created_at TEXT NOT NULL,
    expires_at TEXT NOT NULL
  );
  CREATE INDEX sessions_layer ON sessions(layer_id);
  CREATE INDEX sessions_node ON sessions(node_id);

  CREATE TABLE packs (
    layer_id TEXT PRIMARY KEY REFERENCES layers(id),
    project_id TEXT NOT NULL,
    manifest TEXT NOT NULL,
    briefing TEXT NOT NULL,
    input_hash TEXT NOT NULL,
    run_id TEXT,
    draft_hash TEXT NOT NULL,
    built_at TEXT NOT NULL
  );
  `,
];

/** Brings the database to the newest schema; each step commits on its own. */
export function migrate(db: Database.Database): number {
  const current = db.pragma('user_version', { simple: true }) as number;
  if (current > MIGRATIONS.length) {
    throw new Error(
      `data folder has schema version ${current}, newer than this server (${MIGRATIONS.length})`,
    );
  }
  for (let version = current; version < MIGRATIONS.length; version++) {
    const step = db.transaction(() => {
      db.exec(MIGRATIONS[version] ?? '');
      db.pragma(`user_version = ${version + 1}`);
    });
    step();
  }
  return MIGRATIONS.length;
}
