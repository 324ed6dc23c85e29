// Copying to the clipboard, the one way every button and action does it:
// the text (or the call that gives it) is written, and the caller gets back
// the text to show, its own on success and, when the clipboard refuses,
// its own or else the refusal's text.
import { errorText } from "./toast.svelte";

export const PUBLIC_URL_COPIED = "Public URL copied";
export const COPY_FAILED = "copy failed";

export interface Clipboard {
  write: (text: string) => Promise<void>;
}

export interface CopyTexts {
  /** Shown once the text is on the clipboard. */
  done: string;
  /** Shown when the clipboard refuses `text`; by default the refusal's own text. */
  refused?: (text: string, reason: string) => string;
}

/** Shows the copied text itself, so the user can still read it. */
export const showText = (text: string) => text;

/** Says "copy failed". */
export const copyFailed = () => COPY_FAILED;

/**
 * Writes `source` (or what it resolves to) to the clipboard and resolves
 * with the text to show. A failing `source` rejects with its reason, as the
 * call it is.
 */
export async function copyText(
  clipboard: Clipboard,
  source: string | (() => string | Promise<string>),
  texts: CopyTexts,
): Promise<string> {
  const text = typeof source === "string" ? source : await source();
  try {
    await clipboard.write(text);
    return texts.done;
  } catch (reason) {
    return (texts.refused ?? ((_, why) => why))(text, errorText(reason));
  }
}
