// The twelve views in sidebar order: the sidebar's icon and label, the
// heading and subtitle the shell draws above the view, and the view's
// component (a view not built yet shows its heading and subtitle only).
// The shell creates a view's component when its tab is shown and destroys
// it when the tab is left or the daemon is seen down.
import type { Component } from "svelte";
import Placeholder from "./Placeholder.svelte";
import SitesActions from "./sites/SitesActions.svelte";
import SitesPage from "./sites/SitesPage.svelte";

export type ViewId =
  | "sites"
  | "services"
  | "mail"
  | "php"
  | "node"
  | "tunnels"
  | "requests"
  | "webhooks"
  | "database"
  | "tools"
  | "logs"
  | "doctor";

export interface View {
  id: ViewId;
  icon: string;
  label: string;
  heading: string;
  /** The Sites subtitle ends in the daemon's TLD and is built by `subtitleOf`. */
  subtitle: string;
  /** What the content area shows under the heading. */
  component: Component;
  /** Buttons at the right end of the page head, when the view has any. */
  actions?: Component;
}

export const VIEWS: readonly View[] = [
  {
    id: "sites",
    icon: "◰",
    label: "Sites",
    heading: "Sites",
    subtitle: "Everything Pelto is serving on .",
    component: SitesPage,
    actions: SitesActions,
  },
  {
    id: "services",
    icon: "⚙",
    label: "Services",
    heading: "Services",
    subtitle: "Local services managed by Pelto",
    component: Placeholder,
  },
  {
    id: "mail",
    icon: "✉",
    label: "Mail",
    heading: "Mail",
    subtitle: "Outgoing email captured by the built-in mail-catcher",
    component: Placeholder,
  },
  {
    id: "php",
    icon: "🐘",
    label: "PHP",
    heading: "PHP runtimes",
    subtitle: "Install and manage PHP versions",
    component: Placeholder,
  },
  {
    id: "node",
    icon: "⬢",
    label: "Node",
    heading: "Node.js",
    subtitle: "Install and manage Node.js versions",
    component: Placeholder,
  },
  {
    id: "tunnels",
    icon: "🌍",
    label: "Tunnels",
    heading: "Tunnels",
    subtitle: "Share local sites publicly and inspect incoming requests",
    component: Placeholder,
  },
  {
    id: "requests",
    icon: "⇄",
    label: "Requests",
    heading: "Requests",
    subtitle: "A live timeline of every request Pelto proxied — any site, any framework",
    component: Placeholder,
  },
  {
    id: "webhooks",
    icon: "🪝",
    label: "Webhooks",
    heading: "Webhooks",
    subtitle:
      "Capture incoming webhooks locally, inspect them, and re-deliver to your app while you fix the handler",
    component: Placeholder,
  },
  {
    id: "database",
    icon: "🗄",
    label: "Database",
    heading: "Database",
    subtitle: "Browse and query your sites' databases — auto-connected from each project's .env",
    component: Placeholder,
  },
  {
    id: "tools",
    icon: "🛠",
    label: "Tools",
    heading: "Tools",
    subtitle: "Migrations and one-off utilities",
    component: Placeholder,
  },
  {
    id: "logs",
    icon: "≡",
    label: "Logs",
    heading: "Logs",
    subtitle: "Application and service logs",
    component: Placeholder,
  },
  {
    id: "doctor",
    icon: "✚",
    label: "Doctor",
    heading: "Doctor",
    subtitle: "Environment diagnostics",
    component: Placeholder,
  },
];

export function subtitleOf(view: View, tld: string | undefined): string {
  return view.id === "sites" ? view.subtitle + (tld ?? "test") : view.subtitle;
}
