// Records as the native side hands them to the page (snake_case members).
// Only the members the page reads are listed.

export type SiteDriver = "laravel" | "wordpress" | "php" | "static" | "proxy";

export interface SiteStatus {
  name: string;
  hostname: string;
  path: string;
  driver: SiteDriver | string;
  php: string;
  node?: string | null;
  secure: boolean;
  docker?: boolean;
  docker_id?: string | null;
  docker_running?: boolean;
  proxy_to?: string | null;
}

export interface ServiceState {
  name: string;
  running: boolean;
  port?: number | null;
}

export interface DaemonStatus {
  version: string;
  tld: string;
  http_port: number;
  https_port: number;
  site_count: number;
  services: ServiceState[];
}

export interface FitProblem {
  detail: string;
  needed_by: string[];
  dev_only: boolean;
}

export interface SiteFit {
  site: string;
  problems: FitProblem[];
}

export interface PhpBuildStatus {
  version: string;
  fpm_binary: string;
  user_registered: boolean;
  variant: string | null;
  extension_summary: string;
  missing_required: string[];
}

export interface NodeVersion {
  major: string;
  installed: boolean;
  version?: string | null;
}

export interface DiagnosticEntry {
  check: string;
  status: string;
  detail: string;
}

export interface TunnelStatus {
  site: string;
  public_url: string;
  started_at_ms: number;
  request_count: number;
}
