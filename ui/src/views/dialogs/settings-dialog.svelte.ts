// The Settings dialog's state, kept for the page's life: a cancelled dialog
// keeps its edits, and the settings are read once. A failed read is tried
// again only at the next opening. A save sends the patch, parks the new
// folders and unparks the removed ones, one call after another; each folder
// that succeeded counts as saved, so a later save does not send it again.
import { errorText, type Notify } from "../../lib/toast.svelte";
import type { SettingsPatch } from "../../lib/types";
import { parkPlan, patchOf, withFolder, type SettingsForm } from "./settings";

export const SETTINGS_SAVED = "settings saved";
export const PARK_PICKER_TITLE = "Choose a directory to park";

export interface SettingsApi {
  getSettings(): Promise<unknown>;
  updateSettings(patch: SettingsPatch): Promise<unknown>;
  park(path: string): Promise<unknown>;
  unpark(path: string): Promise<unknown>;
}

export interface SettingsDeps {
  api: SettingsApi;
  notify: Notify;
  pickFolder: (title: string) => Promise<string | null>;
  readTheme: () => string;
  applyTheme: (choice: string) => void;
  onclose: () => void;
}

export type SettingsPage = "general" | "mail";

function formOf(view: unknown): SettingsForm {
  const v = (view ?? {}) as Partial<SettingsForm>;
  const texts = (list: unknown) =>
    Array.isArray(list) ? list.filter((x): x is string => typeof x === "string") : [];
  return {
    tld: typeof v.tld === "string" ? v.tld : "",
    default_php: typeof v.default_php === "string" ? v.default_php : "",
    auto_start: v.auto_start === true,
    mail_enabled: v.mail_enabled === true,
    mail_port: typeof v.mail_port === "number" ? v.mail_port : null,
    parked: texts(v.parked),
    php_versions: texts(v.php_versions),
  };
}

export class SettingsDialogState {
  page = $state<SettingsPage>("general");
  settings = $state<SettingsForm | null>(null);
  parked = $state<string[]>([]);
  theme = $state("auto");
  saving = $state(false);
  /** the parked list as last read or saved */
  #loaded: string[] = [];
  #triedThisOpening = false;
  #loading = false;
  readonly #deps: SettingsDeps;

  constructor(deps: SettingsDeps) {
    this.#deps = deps;
    this.theme = deps.readTheme();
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
    if (this.settings !== null || this.#triedThisOpening || this.#loading) return;
    this.#triedThisOpening = true;
    void this.load();
  }

  async load(): Promise<void> {
    this.#loading = true;
    try {
      const form = formOf(await this.#deps.api.getSettings());
      this.settings = form;
      this.parked = [...form.parked];
      this.#loaded = [...form.parked];
    } catch (reason) {
      this.#deps.notify(errorText(reason));
    } finally {
      this.#loading = false;
    }
  }

  remove(folder: string): void {
    this.parked = this.parked.filter((f) => f !== folder);
  }

  async addPath(): Promise<void> {
    let folder: string | null;
    try {
      folder = await this.#deps.pickFolder(PARK_PICKER_TITLE);
    } catch (reason) {
      this.#deps.notify(errorText(reason));
      return;
    }
    if (folder !== null) this.parked = withFolder(this.parked, folder);
  }

  setTheme(choice: string): void {
    this.theme = choice;
    this.#deps.applyTheme(choice);
  }

  async save(): Promise<void> {
    const form = this.settings;
    if (form === null || this.saving) return;
    const { api, notify } = this.#deps;
    this.saving = true;
    const working = [...this.parked];
    try {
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
      notify(SETTINGS_SAVED);
      this.#deps.onclose();
    } catch (reason) {
      notify(errorText(reason));
    } finally {
      this.saving = false;
    }
  }
}
