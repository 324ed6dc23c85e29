// What the Database view says in its toasts and its grid, word for word.

export const noDatabaseText = (site: string) => `${site} has no database in its .env`;
export const updatedText = (column: string) => `Updated ${column}`;
export const nothingWrittenText = (column: string) => `No row changed — ${column} was not written`;
export const keyNotTextText = (column: string) =>
  `This row cannot be edited: its key ${column} holds bytes that are not text`;
export const keyBinaryText = (column: string, type: string) =>
  `This row cannot be edited: its key ${column} (${type}) cannot be sent back as text`;
export const lineBreaksText = (column: string) =>
  `This cell cannot be edited here: ${column} holds a carriage return the editor would not keep`;

/** The result grid's name, its edit hint, and its cell editor's name. */
export const GRID_LABEL = "Query result";
export const editHint = "· double-click a cell or press Enter to edit";
export const editorLabel = (column: string, row: number) =>
  `Cell value of ${column}, row ${row + 1}`;
