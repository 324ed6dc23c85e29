import type { DaemonStatus, SiteStatus } from "../lib/types";

export function site(name: string, extra: Partial<SiteStatus> = {}): SiteStatus {
  return {
    name,
    hostname: `${name}.test`,
    path: `/home/dev/Code/${name}`,
    document_root: `/home/dev/Code/${name}/public`,
    driver: "laravel",
    php: "8.3",
    secure: false,
    kind: "parked",
    docker: false,
    docker_running: false,
    ...extra,
  };
}

export function status(extra: Partial<DaemonStatus> = {}): DaemonStatus {
  return {
    version: "1.12.4",
    tld: "test",
    http_port: 80,
    https_port: 443,
    dns_port: 53,
    site_count: 2,
    services: [],
    ...extra,
  };
}
