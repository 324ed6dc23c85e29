// The Settings dialog's state, kept for the page's life: a cancelled dialog
// keeps its edits, and the settings are read once. A failed read is tried
// again only at the next opening. A save sends the patch, parks the new
// folders and unparks the removed ones, one call after another; each folder
// that succeeded counts as saved, so a later save does not send it again.
import { Actions } from "../actions.svelte";
import type { DialogDeps } from "./deps";
import { askFolder, PARK_PICKER_TITLE } from "../native";
import { Newest } from "../newest.svelte";
import { parkPlan, patchOf, withFolder, type SettingsForm } from "./settings";

export const SETTINGS_SAVED = "settings saved";

export interface SettingsDeps extends DialogDeps {
  readTheme: () => string;
  applyTheme: (choice: string) => void;
}

export type SettingsPage = "general" | "mail";

export class SettingsDialogState {
  page = $state<SettingsPage>("general");
  settings = $state<SettingsForm | null>(null);
  parked = $state<string[]>([]);
  theme = $state("auto");
  /** the parked list as last read or saved */
  #loaded: string[] = [];
  #triedThisOpening = false;
  readonly #reads = new Newest();
  readonly #deps: SettingsDeps;
  readonly #actions: Actions;

  constructor(deps: SettingsDeps) {
    this.#deps = deps;
    this.#actions = new Actions({ ...deps, refresh: () => {} });
    this.theme = deps.readTheme();
  }

  get saving(): boolean {
    return this.#actions.busy("save");
  }

  get loadedParked(): readonly string[] {
    return this.#loaded;
  }

  /** Follows the dialog's flag: the first opening (and any after a failed read) reads the settings. */
  openChanged(open: boolean): void {
    if (!open) {
      this.#triedThisOpening = false;
      return;
    }
    if (this.settings !== null || this.#triedThisOpening || this.#reads.busy) return;
    this.#triedThisOpening = true;
    void this.load();
  }

  async load(): Promise<void> {
    await this.#reads.load(
      () => this.#deps.api.getSettings(),
      (view) => {
        this.settings = {
          tld: view.tld,
          default_php: view.default_php,
          auto_start: view.auto_start,
          mail_enabled: view.mail_enabled,
          mail_port: view.mail_port,
          parked: [...view.parked],
          php_versions: [...view.php_versions],
        };
        this.parked = [...view.parked];
        this.#loaded = [...view.parked];
      },
      this.#deps.notify,
    );
  }

  remove(folder: string): void {
    this.parked = this.parked.filter((f) => f !== folder);
  }

  async addPath(): Promise<void> {
    const { pickFolder, notify } = this.#deps;
    const folder = await askFolder(() => pickFolder(PARK_PICKER_TITLE), notify);
    if (folder !== null) this.parked = withFolder(this.parked, folder);
  }

  setTheme(choice: string): void {
    this.theme = choice;
    this.#deps.applyTheme(choice);
  }

  async save(): Promise<void> {
    const form = this.settings;
    if (form === null || this.saving) return;
    const { api } = this.#deps;
    const working = [...this.parked];
    await this.#actions.run(
      async () => {
        await api.updateSettings(patchOf(form));
        const plan = parkPlan(working, this.#loaded);
        for (const folder of plan.park) {
          await api.park(folder);
          this.#loaded = [...this.#loaded, folder];
        }
        for (const folder of plan.unpark) {
          await api.unpark(folder);
          this.#loaded = this.#loaded.filter((f) => f !== folder);
        }
        this.#loaded = working;
      },
      { busy: "save", message: () => SETTINGS_SAVED, after: () => this.#deps.onclose() },
    );
  }
}
