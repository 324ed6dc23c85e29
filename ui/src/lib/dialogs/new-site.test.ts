import { describe, expect, it } from "vitest";
import { createArgs, NAME_MISSING, REPO_MISSING, type NewSiteForm } from "./new-site";

const form = (extra: Partial<NewSiteForm>): NewSiteForm => ({
  kind: "laravel",
  starter: "laravel",
  repo: "",
  name: "shop",
  parent: "~/Code",
  php: "8.3",
  initGit: false,
  ...extra,
});

describe("createArgs", () => {
  it.each([
    [
      "a trimmed name, the parent as typed",
      { name: "  shop  ", parent: " ~/Code " },
      { name: "shop", parent: " ~/Code ", kind: "laravel", php: "8.3", initGit: false },
    ],
    ["a starter kit by its id", { starter: "livewire" }, { kind: "livewire" }],
    [
      "a custom repository, trimmed",
      { starter: "custom", repo: "  acme/kit " },
      { kind: "acme/kit" },
    ],
    ["no PHP version chosen as null", { php: "" }, { php: null }],
    [
      "static without PHP, git kept",
      { kind: "static", starter: "custom", initGit: true },
      { kind: "static", php: null, initGit: true },
    ],
  ] as const)("%s", (_, extra, want) => {
    const built = createArgs(form(extra));
    expect("args" in built && built.args).toMatchObject(want);
  });

  it.each([
    [{ name: "   " }, NAME_MISSING],
    [{ name: "", starter: "custom" }, NAME_MISSING],
    [{ starter: "custom", repo: "  " }, REPO_MISSING],
  ] as const)("%j stops with %j", (extra, error) => {
    expect(createArgs(form(extra))).toEqual({ error });
  });
});
