// The colour classes of HTTP statuses in the traffic views.

export function statusClass(status: number): "ok" | "redir" | "warn" | "err" {
  if (status === 0 || status >= 500) return "err";
  if (status >= 400) return "warn";
  if (status >= 300) return "redir";
  return "ok";
}
