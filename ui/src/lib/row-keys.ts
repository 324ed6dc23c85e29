// A table row that acts on a click acts on Enter or Space too, while the row
// itself (not a control inside it) has the focus.
export function activateKeys(act: () => void): (event: KeyboardEvent) => void {
  return (event) => {
    if (event.target !== event.currentTarget) return;
    if (event.key !== "Enter" && event.key !== " ") return;
    event.preventDefault();
    act();
  };
}
