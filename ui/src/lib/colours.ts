// The colour classes of HTTP statuses and methods in the traffic views.

export function statusClass(status: number): "ok" | "redir" | "warn" | "err" {
  if (status === 0 || status >= 500) return "err";
  if (status >= 400) return "warn";
  if (status >= 300) return "redir";
  return "ok";
}

export function methodClass(method: string): string {
  switch (method.toUpperCase()) {
    case "GET":
      return "method get";
    case "POST":
      return "method post";
    case "PUT":
    case "PATCH":
      return "method put";
    case "DELETE":
      return "method delete";
    default:
      return "method";
  }
}
