// The New site dialog's state, kept for the page's life: only the name and
// the git toggle are reset, after a successful create or link.
import { Actions } from "../actions.svelte";
import type { DialogDeps } from "./deps";
import { askFolder } from "../native";
import { Newest } from "../newest.svelte";
import {
  createArgs,
  LINK_PICKER_TITLE,
  PARENT_PICKER_TITLE,
  type CreateArgs,
  type Kind,
  type Starter,
} from "./new-site";

export class NewSiteDialogState {
  kind = $state<Kind>("laravel");
  starter = $state<Starter>("laravel");
  repo = $state("");
  name = $state("");
  parent = $state("~/Code");
  php = $state("");
  initGit = $state(false);
  phpVersions = $state<string[]>([]);
  readonly #deps: DialogDeps;
  readonly #actions: Actions;
  readonly #phpReads = new Newest();

  constructor(deps: DialogDeps) {
    this.#deps = deps;
    this.#actions = new Actions({ ...deps, refresh: () => {} });
  }

  /** A create or link is under way. */
  get busy(): boolean {
    return this.#actions.busy("create");
  }

  /** Each opening re-reads the PHP versions; a failure keeps the list and says nothing. */
  async opened(): Promise<void> {
    await this.#phpReads.load(
      () => this.#deps.api.phpList(),
      (builds) => {
        this.phpVersions = builds.map((build) => build.version);
        if (this.php === "" && this.phpVersions.length > 0) this.php = this.phpVersions[0];
      },
    );
  }

  /** Runs a create or link; on success the name and the git toggle are reset and the dialog closes. */
  #run(call: () => Promise<string>): Promise<boolean> {
    return this.#actions.run(call, {
      busy: "create",
      after: () => {
        this.name = "";
        this.initGit = false;
        this.#deps.onclose();
      },
    });
  }

  async create(): Promise<void> {
    if (this.busy) return;
    const { notify, api } = this.#deps;
    const form = {
      kind: this.kind,
      starter: this.starter,
      repo: this.repo,
      name: this.name,
      parent: this.parent,
      php: this.php,
      initGit: this.initGit,
    };
    const built = createArgs(form);
    if ("error" in built) {
      notify(built.error);
      return;
    }
    const a: CreateArgs = built.args;
    await this.#run(() => api.createSite(a.name, a.parent, a.kind, a.php, a.initGit));
  }

  async browseParent(): Promise<void> {
    const { pickFolder, notify } = this.#deps;
    const folder = await askFolder(() => pickFolder(PARENT_PICKER_TITLE), notify);
    if (folder !== null) this.parent = folder;
  }

  async linkFolder(): Promise<void> {
    if (this.busy) return;
    const { notify, api, pickFolder } = this.#deps;
    const folder = await askFolder(() => pickFolder(LINK_PICKER_TITLE), notify);
    if (folder === null) return;
    await this.#run(() => api.link(folder, null));
  }
}
