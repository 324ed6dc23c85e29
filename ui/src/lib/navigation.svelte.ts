// Where the user is: the shown view and the site it carries, the one open
// overlay, and the Sites filter. It outlives every view.
import { SitesFilter } from "./sites-filter.svelte";
import type { SiteStatus } from "./types";

export const SITES_TAB = "sites";

/** The overlays; at most one is open at a time. */
export type OverlayId = "palette" | "settings" | "newSite" | "about";

export interface NavigationDeps {
  /** Records a pick of the site for the palette's recent list. */
  remember: (name: string) => void;
  /** Told of each view shown through `goTo`. */
  shown?: (tab: string) => void;
  /** Told of each overlay closed through `closeOverlay`. */
  closed?: (id: OverlayId) => void;
  /** Puts the keyboard focus in the Sites filter's field (the page's own by default). */
  focusFilter?: (select: boolean) => void;
}

export class Navigation {
  /** The shown view's id. */
  tab = $state(SITES_TAB);
  overlay = $state<OverlayId | null>(null);
  /** The site a palette action carries into the Requests, Database or Logs view. */
  navSite = $state.raw<SiteStatus | null>(null);
  /** The Sites filter: it outlives the Sites page (the palette focuses a site from any tab). */
  readonly filter: SitesFilter;

  constructor(private readonly deps: NavigationDeps) {
    this.filter = new SitesFilter({ focusInput: deps.focusFilter });
  }

  /**
   * Shows a view, carrying `site` into it (the Requests, Database and Logs
   * views read it when they are created); a sidebar click carries none.
   */
  goTo(id: string, site: SiteStatus | null = null): void {
    this.navSite = site;
    this.tab = id;
    this.deps.shown?.(id);
  }

  /** The palette's focus on a site: the Sites tab shows only it; the pick is recorded. */
  focusSite(site: SiteStatus): void {
    this.deps.remember(site.name);
    this.filter.focus(site.name);
    this.tab = SITES_TAB;
  }

  openOverlay(id: OverlayId): void {
    this.overlay = id;
  }

  closeOverlay(): void {
    const was = this.overlay;
    this.overlay = null;
    if (was !== null) this.deps.closed?.(was);
  }

  /** Closes the overlay `id` when it is still the one shown. */
  closer(id: OverlayId): () => void {
    return () => {
      if (this.overlay === id) this.closeOverlay();
    };
  }
}
