// The New site dialog's state, kept for the page's life: only the name and
// the git toggle are reset, after a successful create or link.
import { errorText, type Notify } from "../../lib/toast.svelte";
import {
  createArgs,
  LINK_PICKER_TITLE,
  PARENT_PICKER_TITLE,
  type CreateArgs,
  type Kind,
  type Starter,
} from "./new-site";

export interface NewSiteApi {
  phpList(): Promise<unknown>;
  createSite(
    name: string,
    parent: string,
    kind: string,
    php: string | null,
    initGit: boolean,
  ): Promise<unknown>;
  link(path: string, name: null): Promise<unknown>;
}

export interface NewSiteDeps {
  api: NewSiteApi;
  notify: Notify;
  pickFolder: (title: string) => Promise<string | null>;
  onclose: () => void;
}

export class NewSiteDialogState {
  kind = $state<Kind>("laravel");
  starter = $state<Starter>("laravel");
  repo = $state("");
  name = $state("");
  parent = $state("~/Code");
  php = $state("");
  initGit = $state(false);
  phpVersions = $state<string[]>([]);
  busy = $state(false);
  readonly #deps: NewSiteDeps;

  constructor(deps: NewSiteDeps) {
    this.#deps = deps;
  }

  /** Each opening re-reads the PHP versions; a failure keeps the list and says nothing. */
  async opened(): Promise<void> {
    try {
      const rows = await this.#deps.api.phpList();
      if (!Array.isArray(rows)) return;
      this.phpVersions = rows
        .map((row: { version?: unknown }) => row?.version)
        .filter((v): v is string => typeof v === "string");
      if (this.php === "" && this.phpVersions.length > 0) this.php = this.phpVersions[0];
    } catch {
      // the list stays as it was
    }
  }

  #done(message: unknown): void {
    this.#deps.notify(String(message));
    this.name = "";
    this.initGit = false;
    this.#deps.onclose();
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
    this.busy = true;
    try {
      this.#done(await api.createSite(a.name, a.parent, a.kind, a.php, a.initGit));
    } catch (reason) {
      notify(errorText(reason));
    } finally {
      this.busy = false;
    }
  }

  async browseParent(): Promise<void> {
    try {
      const folder = await this.#deps.pickFolder(PARENT_PICKER_TITLE);
      if (folder !== null) this.parent = folder;
    } catch (reason) {
      this.#deps.notify(errorText(reason));
    }
  }

  async linkFolder(): Promise<void> {
    if (this.busy) return;
    const { notify, api, pickFolder } = this.#deps;
    let folder: string | null;
    try {
      folder = await pickFolder(LINK_PICKER_TITLE);
    } catch (reason) {
      notify(errorText(reason));
      return;
    }
    if (folder === null) return;
    this.busy = true;
    try {
      this.#done(await api.link(folder, null));
    } catch (reason) {
      notify(errorText(reason));
    } finally {
      this.busy = false;
    }
  }
}
