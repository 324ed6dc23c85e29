// The database records as the native side sends them.
export interface ConnectionInfo {
  key: string;
  label: string;
  engine: string;
  database: string;
  environment: string;
  is_prod: boolean;
}

export type Cell = string | null;

export interface QueryResult {
  columns: string[];
  rows: Cell[][];
  rows_affected: number | null;
  elapsed_ms: number;
  is_select: boolean;
  truncated: boolean;
}

export interface ColumnInfo {
  name: string;
  data_type: string;
  nullable: boolean;
  key: string;
}

export interface IndexInfo {
  name: string;
  unique: boolean;
  columns: string[];
}

export interface ForeignKey {
  table: string;
  column: string;
  ref_table: string;
  ref_column: string;
}
