import { describe, expect, it } from "vitest";
import { explainText, fenceFor, requestHead } from "./explain";
import type { ExplainBundle, LogEntry } from "../../lib/types";
import { email, requestChain, requestDetail } from "../../testing/traffic-records";

function bundle(extra: Partial<ExplainBundle> = {}): ExplainBundle {
  return {
    summary: "GET /orders answered 200 in 12ms",
    is_error: false,
    request: requestDetail({ path: "/orders?page=2", headers: [["accept", "*/*"]] }),
    chain: requestChain(),
    logs: [],
    ...extra,
  };
}

const HEAD = [
  "# Explain request #42",
  "",
  "GET /orders answered 200 in 12ms",
  "",
  "**Request:** GET https://shop.test/orders?page=2 → 200",
];

// the native side leaves out a context it does not have; null is taken the same way
const log = (context?: string | null): LogEntry => ({
  level: "ERROR",
  datetime: "2026-12-17 10:00:00",
  message: "Undefined index: id",
  ...(context === undefined ? {} : { context: context as string }),
});

describe("explain bundle", () => {
  it.each<[string, Partial<ExplainBundle>, string[]]>([
    ["nothing but the request: five lines", {}, []],
    [
      "an error without log entries",
      { is_error: true },
      ["", "_No matching error-log entries found._"],
    ],
    [
      "queries in one sql block",
      { chain: requestChain(["select * from orders", "update orders\nset seen = 1"]) },
      ["", "## SQL (2)", "```sql", "select * from orders", "update orders\nset seen = 1", "```"],
    ],
    [
      "mails with their addresses",
      {
        chain: requestChain(
          [],
          [email("Your order", ["a@x.test", "b@x.test"]), email("Nobody", [])],
        ),
      },
      ["", "## Mail (2)", "- Your order → a@x.test, b@x.test", "- Nobody → "],
    ],
    [
      "log entries with absent, null, empty, blank and padded contexts, error or not",
      {
        is_error: true,
        logs: [log(), log(null), log(""), log(" \n\t"), log("#0 index.php(3)\n\n")],
      },
      [
        "",
        "## Error log",
        "```",
        "[2026-12-17 10:00:00] ERROR: Undefined index: id",
        "```",
        "```",
        "[2026-12-17 10:00:00] ERROR: Undefined index: id",
        "```",
        "```",
        "[2026-12-17 10:00:00] ERROR: Undefined index: id",
        "```",
        "```",
        "[2026-12-17 10:00:00] ERROR: Undefined index: id",
        "",
        "```",
        "```",
        "[2026-12-17 10:00:00] ERROR: Undefined index: id",
        "#0 index.php(3)",
        "```",
      ],
    ],
  ])("%s", (_, extra, tail) => {
    expect(explainText(42, bundle(extra))).toBe([...HEAD, ...tail].join("\n"));
  });

  it("puts the sections in order, the body fenced as sent, status 0 as 0", () => {
    const text = explainText(
      7,
      bundle({
        summary: "POST /pay failed",
        is_error: true,
        request: {
          ...bundle().request,
          method: "POST",
          https: false,
          path: "/pay",
          status: 0,
          body: '{"amount":12345678901234567890}\n',
        },
        chain: requestChain(["select 1"], [email("Receipt", ["me@x.test"])]),
        logs: [log("ctx  ")],
      }),
    );
    expect(text).toBe(
      [
        "# Explain request #7",
        "",
        "POST /pay failed",
        "",
        "**Request:** POST http://shop.test/pay → 0",
        "",
        "## SQL (1)",
        "```sql",
        "select 1",
        "```",
        "",
        "## Mail (1)",
        "- Receipt → me@x.test",
        "",
        "## Request body",
        "```",
        '{"amount":12345678901234567890}\n',
        "```",
        "",
        "## Error log",
        "```",
        "[2026-12-17 10:00:00] ERROR: Undefined index: id",
        "ctx",
        "```",
      ].join("\n"),
    );
    expect(text.endsWith("\n")).toBe(false);
  });

  it.each<[string, string[], string]>([
    ["no backticks", ["select 1", "{}"], "```"],
    ["single and double backticks", ["select `id` from `t`", "``x``"], "```"],
    ["three backticks", ["```"], "````"],
    ["the longest run counts, on any line", ["``` a", "b ````` c\n```"], "``````"],
  ])("fences %s with a longer run than any inside", (_, held, fence) => {
    expect(fenceFor(held)).toBe(fence);
  });

  it("keeps a body, a query and a log line holding backticks inside their fences", () => {
    const body = "```\n</code> # not a heading\n````";
    const text = explainText(
      3,
      bundle({
        request: { ...bundle().request, body },
        chain: requestChain(["select '```' as x"]),
        logs: [{ ...log("at ``````"), message: "bad ``` input" }],
      }),
    );
    expect(text).toBe(
      [
        ...HEAD.map((line) => line.replace("#42", "#3")),
        "",
        "## SQL (1)",
        "````sql",
        "select '```' as x",
        "````",
        "",
        "## Request body",
        "`````",
        body,
        "`````",
        "",
        "## Error log",
        "```````",
        "[2026-12-17 10:00:00] ERROR: bad ``` input",
        "at ``````",
        "```````",
      ].join("\n"),
    );
  });

  it("writes the detail head with its scheme", () => {
    expect(requestHead({ ...bundle().request, https: false })).toBe(
      "GET http://shop.test/orders?page=2",
    );
  });
});
