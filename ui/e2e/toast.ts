// The page's single toast in the browser tests. A toast's timer clears
// whatever the toast shows when it fires, so a text shown right after another
// one may vanish early; a step that checks its own text waits for the toast
// to be gone first.
import { expect, type Page } from "@playwright/test";

export const toast = (page: Page) => page.locator(".toast");

/** Waits until no toast shows, so that the next one stays its full time. */
export async function quietToast(page: Page): Promise<void> {
  await expect(toast(page)).toHaveCount(0, { timeout: 5000 });
}
