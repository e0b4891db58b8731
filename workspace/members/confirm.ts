// Inside the shell `confirm` is answered by a native box and returns a
// promise; in a browser it is a plain boolean. Awaiting covers both.
export async function ask(question: string): Promise<boolean> {
  return Boolean(await (window.confirm as (message: string) => boolean | Promise<boolean>)(question));
}
