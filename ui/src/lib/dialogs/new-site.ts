// The New site dialog's choices and the arguments of `createSite`.

export type Kind = "laravel" | "static" | "link";
export type Starter = "laravel" | "livewire" | "react" | "vue" | "custom";

export const KINDS: readonly { id: Kind; label: string; description: string }[] = [
  { id: "laravel", label: "Laravel", description: "Fresh app via `laravel new`" },
  { id: "static", label: "Static", description: "Plain HTML site" },
  { id: "link", label: "Link existing", description: "Use a folder you already have" },
];

export const STARTERS: readonly { id: Starter; label: string; tooltip: string }[] = [
  { id: "laravel", label: "None", tooltip: "Plain Laravel" },
  { id: "livewire", label: "Livewire", tooltip: "Livewire + Blade" },
  { id: "react", label: "React", tooltip: "Inertia + React" },
  { id: "vue", label: "Vue", tooltip: "Inertia + Vue" },
  {
    id: "custom",
    label: "Custom",
    tooltip: "A community starter kit, installed through the installer's --using option",
  },
];

export const NAME_MISSING = "Enter a project name";
export const REPO_MISSING = "Enter a community starter-kit repo (vendor/package)";

export const PARENT_PICKER_TITLE = "Choose the parent directory";
export const LINK_PICKER_TITLE = "Choose an existing project";

export interface NewSiteForm {
  kind: Kind;
  starter: Starter;
  repo: string;
  name: string;
  parent: string;
  php: string;
  initGit: boolean;
}

export interface CreateArgs {
  name: string;
  parent: string;
  kind: string;
  php: string | null;
  initGit: boolean;
}

/** The arguments of `createSite`, or the message that stops the create. */
export function createArgs(form: NewSiteForm): { args: CreateArgs } | { error: string } {
  const name = form.name.trim();
  if (name === "") return { error: NAME_MISSING };
  let kind: string;
  if (form.kind === "static") kind = "static";
  else if (form.starter !== "custom") kind = form.starter;
  else {
    kind = form.repo.trim();
    if (kind === "") return { error: REPO_MISSING };
  }
  const php = form.kind === "laravel" && form.php !== "" ? form.php : null;
  return { args: { name, parent: form.parent, kind, php, initGit: form.initGit } };
}
