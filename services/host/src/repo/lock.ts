const tails = new Map<string, Promise<unknown>>();

/**
 * Runs git writes to one checkout one at a time: a publish, an inspection
 * commit, a merge and a fetch all move refs, and overlapping them would make
 * one fail on a ref lock instead of simply waiting its turn.
 */
export function withRepoLock<T>(root: string, work: () => Promise<T>): Promise<T> {
  const previous = tails.get(root) ?? Promise.resolve();
  const next = previous.then(work, work);
  const tail = next.then(
    () => undefined,
    () => undefined,
  );
  tails.set(root, tail);
  void tail.then(() => {
    if (tails.get(root) === tail) tails.delete(root);
  });
  return next;
}
