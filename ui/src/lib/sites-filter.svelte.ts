// The Sites filter: the text typed in the filter field, or the one site the
// palette focused; the app's navigation holds the one the page uses.
import { tick } from "svelte";
import type { SiteStatus } from "./types";

export interface SitesFilterDeps {
  /** Puts the keyboard focus in the filter field, selecting its text when asked. */
  focusInput?: (select: boolean) => void;
}

export class SitesFilter {
  text = $state("");
  /** The focused site's name: the table shows only it. */
  focused = $state<string | null>(null);
  /** The filter field while it is shown; set by the Sites page. */
  input = $state.raw<HTMLInputElement | null>(null);

  constructor(private readonly deps: SitesFilterDeps = {}) {}

  focus(name: string): void {
    this.text = "";
    this.focused = name;
  }

  /** Shows every site again, with the keyboard focus in the emptied filter. */
  clearFocus(): void {
    this.focused = null;
    this.text = "";
    this.focusInput(false);
  }

  focusInput(select: boolean): void {
    if (this.deps.focusInput) return this.deps.focusInput(select);
    void tick().then(() => {
      this.input?.focus();
      if (select) this.input?.select();
    });
  }

  /** Ends focus mode once the sites are read and the focused one is gone from them. */
  settle(sites: readonly SiteStatus[], loading: boolean): void {
    const name = this.focused;
    if (!loading && name !== null && !sites.some((site) => site.name === name)) {
      this.focused = null;
    }
  }
}
