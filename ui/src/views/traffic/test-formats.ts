// The "copy as" buttons: which format each asks the daemon for.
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
