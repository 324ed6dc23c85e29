/**
 * The columns of a traffic table laid out as grid boxes, each the minimum
 * width (px) of a column or "path": the path takes the width the others
 * leave, up to `pathMax` px, and is cut past that; every other column is at
 * least its minimum and shares what is left over the path in proportion to it.
 */
export function trafficGrid(columns: (number | "path")[], pathMax: number): string {
  return columns
    .map((px) => (px === "path" ? `minmax(0, ${pathMax}px)` : `minmax(${px}px, ${px}fr)`))
    .join(" ");
}
