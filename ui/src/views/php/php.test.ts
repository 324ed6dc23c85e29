import { describe, expect, it } from "vitest";
import { nodeInstalledText } from "../node/node";
import { installButton } from "../../components/runtime-versions.svelte";
import { customBuilds, missingText, phpInstalledText, variantText } from "./php";
import type { PhpBuildStatus } from "../../lib/types";

describe("runtime rows", () => {
  it.each([
    // installed, busy, label, primary, php column, node column
    [false, false, "Install", true, "—", "—"],
    [false, true, "Working…", true, "—", "—"],
    [true, false, "Update", false, "yes", "v22.11.0"],
    [true, true, "Working…", false, "yes", "v22.11.0"],
  ])("installed %s busy %s", (installed, busy, label, primary, php, node) => {
    const row = { major: "22", installed, ...(installed ? { version: "22.11.0" } : {}) };
    expect(installButton(row, busy)).toEqual({ label, primary });
    expect(phpInstalledText(row)).toBe(php);
    expect(nodeInstalledText(row)).toBe(node);
  });

  it("still reads an installed Node major without a version as installed", () => {
    expect(nodeInstalledText({ major: "20", installed: true })).toBe("installed");
  });
});

describe("builds", () => {
  const build = (version: string, extra: Partial<PhpBuildStatus> = {}): PhpBuildStatus => ({
    version,
    fpm_binary: `/opt/php/${version}/sbin/php-fpm`,
    user_registered: false,
    variant: null,
    extension_summary: "42 extensions",
    missing_required: [],
    ...extra,
  });

  it("keeps only the user's own builds, in order", () => {
    const php = [
      build("8.3"),
      build("8.2", { user_registered: true }),
      build("7.4", { user_registered: true }),
    ];
    expect(customBuilds(php).map((b) => b.version)).toEqual(["8.2", "7.4"]);
    expect(customBuilds([build("8.3")])).toEqual([]);
  });

  it.each([
    [{}, "", null],
    [{ variant: "" }, "", null],
    [{ variant: "zts" }, " (zts)", null],
    [{ missing_required: ["intl"] }, "", "missing: intl"],
    [{ missing_required: ["intl", "gd"] }, "", "missing: intl, gd"],
  ])("%j → %j %j", (extra, variant, missing) => {
    const b = build("8.3", extra);
    expect(variantText(b)).toBe(variant);
    expect(missingText(b)).toBe(missing);
  });
});
