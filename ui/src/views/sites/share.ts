// Sharing a site, from its row's 🌍 and from the palette: the tunnel is
// started, its public URL copied, and the toast says so, "(copied)" only
// when the clipboard took the URL.
import { copyText, type Clipboard } from "../../lib/copy";
import type { Api } from "../../lib/api";
import type { SiteStatus } from "../../lib/types";
import { shareToast } from "./sites";

/** Resolves with the toast's text; a failing start rejects with its text. */
export async function shareSite(
  api: Pick<Api, "tunnelStart">,
  clipboard: Clipboard,
  site: Pick<SiteStatus, "name" | "hostname">,
): Promise<string> {
  const tunnels = await api.tunnelStart(site.name, null, null);
  const url = tunnels[0]?.public_url ?? "";
  return copyText(clipboard, url, {
    done: shareToast(site.hostname, url, true),
    refused: () => shareToast(site.hostname, url, false),
  });
}
