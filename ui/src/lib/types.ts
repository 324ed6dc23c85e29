// Every record the page reads or sends, under the native record tables'
// names: the generated ones and those kept by hand.
export type * from "./contract";
export type * from "./records";
