// What the page hands to the desktop's opener. Tunnel URLs and site folders
// come from the daemon (a tunnel's URL from the remote tunnel service): only
// web addresses are opened and only absolute folders revealed; anything else
// would reach whatever application claims its scheme, or a folder relative to
// wherever the panel was started.

/** An http or https URL, the scheme in any case. */
export function isWebUrl(url: string): boolean {
  return /^https?:/i.test(url);
}

/** An absolute path. */
export function isAbsolutePath(path: string): boolean {
  return path.startsWith("/");
}
