// Types of cardd-client.js, the citizen-card service's client for web pages.
// The field names are those of the service's answers (openapi.json beside
// this file).

/** Where the service listens unless told otherwise: "http://127.0.0.1:17321". */
export declare const DEFAULT_URL: string;

/** The six fields of a card, by name, in UTF-8. */
export interface Card {
  card_number: string;
  holder_name: string;
  identity_number: string;
  identity_type: string;
  sex: string;
  contact_card_number: string;
}

/** What a failed read of the event stream tells: the card library's failure, or the service's refusal. */
export type ReadFailure = { code: number; message: string } | { error: string; message: string };

/** What went wrong, and so what a page should do. */
export type CardServiceErrorKind =
  | "not_running"
  | "origin_not_allowed"
  | "busy"
  | "card"
  | "refused"
  | "timeout"
  | "aborted";

export declare class CardServiceError extends Error {
  constructor(
    kind: CardServiceErrorKind,
    message: string,
    details?: { code?: number; status?: number; error?: string; retryAfterMs?: number },
  );
  readonly name: "CardServiceError";
  kind: CardServiceErrorKind;
  /** The card library's result code (kind "card"). */
  code: number | undefined;
  /** The HTTP status, when the service answered. */
  status: number | undefined;
  /** The service's word for a refusal ("busy", "bad_holder_line"...). */
  error: string | undefined;
  /** Kind "busy": when to try again, in milliseconds. */
  retryAfterMs: number | undefined;
}

export interface CardServiceOptions {
  /** Where the service listens (DEFAULT_URL). */
  url?: string;
  /** The time limit of a call in milliseconds (15000). */
  timeoutMs?: number;
  /** How often a "busy" answer is tried again (3). */
  busyRetries?: number;
}

export interface CallOptions {
  signal?: AbortSignal;
  timeoutMs?: number;
}

export interface ReadOptions extends CallOptions {
  /** Called with the wait in milliseconds before each retry of a "busy" answer. */
  onBusy?: (retryAfterMs: number) => void;
}

export interface WaitOptions extends ReadOptions {
  /** How long to wait for a card to be laid on, 1 to 60000 ms (30000). */
  waitMs?: number;
}

export interface QrOptions extends ReadOptions {
  /** The card library's scan parameter (20). */
  scanParam?: number;
}

export interface Health {
  status: "ok";
  version: string;
}

export interface SubscribeOptions {
  onCard?: (card: Card) => void;
  onReadFailed?: (failure: ReadFailure) => void;
  onRemoved?: () => void;
  /** The stream cannot be had; it is tried again, except for "origin_not_allowed". */
  onError?: (error: CardServiceError) => void;
  signal?: AbortSignal;
  /** The pause before a stream is tried again, in milliseconds (2000). */
  retryMs?: number;
}

export interface Subscription {
  close(): void;
}

export declare class CardService {
  constructor(options?: CardServiceOptions);
  readonly url: string;
  timeoutMs: number;
  busyRetries: number;
  readCard(options?: ReadOptions): Promise<Card>;
  /** The card laid on within waitMs, or null when none came. */
  waitForCard(options?: WaitOptions): Promise<Card | null>;
  readQrCode(options?: QrOptions): Promise<string>;
  message(code: number, options?: CallOptions): Promise<string>;
  health(options?: CallOptions): Promise<Health>;
  subscribe(options?: SubscribeOptions): Subscription;
}
