// `action`: a component's runner of the user's actions (see `Actions`).
import { Actions } from "./actions.svelte";
import { useApp } from "./app";

/**
 * The actions of a component: texts go to the toast and a success refreshes
 * the shell, or runs `refresh` when given (a view's own load). Call it while
 * the component initialises.
 */
export function action(refresh?: () => unknown): Actions {
  const app = useApp();
  return new Actions({
    notify: app.notify,
    confirm: app.confirm,
    refresh: refresh ?? (() => app.shell.refresh()),
  });
}
