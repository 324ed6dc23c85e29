// The "copy as" buttons: which format each asks the daemon for, and what
// the view says once the text is on the clipboard.
import { errorText } from "../../lib/toast.svelte";

export interface TestFormat {
  label: string;
  /** The format word sent to the daemon. */
  format: string;
  title?: string;
}

export const REQUEST_FORMATS: readonly TestFormat[] = [
  { label: "curl", format: "curl", title: "Copy as curl" },
  { label: ".http", format: "http", title: "Copy as .http" },
  { label: "Pest", format: "pest", title: "Copy as Pest test" },
];

export const HOOK_FORMATS: readonly TestFormat[] = [
  { label: "curl", format: "curl" },
  { label: "Pest", format: "pest" },
];

/**
 * Asks for the text, writes it to the clipboard and gives the message line:
 * "Copied as {format}", or the failure's text unchanged.
 */
export async function copyAs(
  generate: (format: string) => Promise<string>,
  writeClipboard: (text: string) => Promise<void>,
  format: string,
): Promise<string> {
  try {
    await writeClipboard(await generate(format));
    return `Copied as ${format}`;
  } catch (error) {
    return errorText(error);
  }
}
