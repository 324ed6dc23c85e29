// The twelve views in sidebar order.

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
}

export const VIEWS: readonly View[] = [
  {
    id: "sites",
    icon: "◰",
    label: "Sites",
    heading: "Sites",
    subtitle: "Everything Pelto is serving on .",
  },
  {
    id: "services",
    icon: "⚙",
    label: "Services",
    heading: "Services",
    subtitle: "Local services managed by Pelto",
  },
  {
    id: "mail",
    icon: "✉",
    label: "Mail",
    heading: "Mail",
    subtitle: "Outgoing email captured by the built-in mail-catcher",
  },
  {
    id: "php",
    icon: "🐘",
    label: "PHP",
    heading: "PHP runtimes",
    subtitle: "Install and manage PHP versions",
  },
  {
    id: "node",
    icon: "⬢",
    label: "Node",
    heading: "Node.js",
    subtitle: "Install and manage Node.js versions",
  },
  {
    id: "tunnels",
    icon: "🌍",
    label: "Tunnels",
    heading: "Tunnels",
    subtitle: "Share local sites publicly and inspect incoming requests",
  },
  {
    id: "requests",
    icon: "⇄",
    label: "Requests",
    heading: "Requests",
    subtitle: "A live timeline of every request Pelto proxied — any site, any framework",
  },
  {
    id: "webhooks",
    icon: "🪝",
    label: "Webhooks",
    heading: "Webhooks",
    subtitle:
      "Capture incoming webhooks locally, inspect them, and re-deliver to your app while you fix the handler",
  },
  {
    id: "database",
    icon: "🗄",
    label: "Database",
    heading: "Database",
    subtitle: "Browse and query your sites' databases — auto-connected from each project's .env",
  },
  {
    id: "tools",
    icon: "🛠",
    label: "Tools",
    heading: "Tools",
    subtitle: "Migrations and one-off utilities",
  },
  {
    id: "logs",
    icon: "≡",
    label: "Logs",
    heading: "Logs",
    subtitle: "Application and service logs",
  },
  {
    id: "doctor",
    icon: "✚",
    label: "Doctor",
    heading: "Doctor",
    subtitle: "Environment diagnostics",
  },
];

export function subtitleOf(view: View, tld: string | undefined): string {
  return view.id === "sites" ? view.subtitle + (tld ?? "test") : view.subtitle;
}
