// The page's local edit: the text typed in the editor and the draft hash it
// started from. The base is taken once, at the first change, so a refresh of
// the layer never moves it and a save over a newer draft is refused as stale.

export interface LocalEdit {
  text: string;
  base: string;
}

export function changeEdit(edit: LocalEdit | null, text: string, draftHash: string): LocalEdit {
  return { text, base: edit?.base ?? draftHash };
}

/** Undoing back to the stored text leaves nothing to save. */
export function isUnsaved(edit: LocalEdit | null, draftMd: string): boolean {
  return edit !== null && edit.text !== draftMd;
}

export function shownText(edit: LocalEdit | null, draftMd: string): string {
  return edit?.text ?? draftMd;
}
