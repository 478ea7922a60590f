// The citizen-card service (cardd) for web pages: one ES module, no
// dependencies. Copy it next to the page's own scripts and import it:
//
//   import { CardService } from "./cardd-client.js";
//   const cards = new CardService();              // http://127.0.0.1:17321
//   const card = await cards.readCard();           // { card_number, holder_name, ... }
//
// Every call returns a promise and can be given an AbortSignal and a time
// limit. A failure is a CardServiceError whose `kind` tells what to do:
//   "not_running"         nothing answers at the service's address
//   "origin_not_allowed"  the service runs but does not serve this page's
//                         origin (allowed_origins in its configuration)
//   "busy"                the reader stayed busy with other requests
//                         (503 answers are retried after their Retry-After)
//   "card"                the card library failed: `code` and `message`
//   "refused"             the service refused the request: `error`, `message`
//   "timeout", "aborted"  the time limit ran out, or the caller aborted
// The six fields and the failure shapes are those of `cardread --json`.

export const DEFAULT_URL = "http://127.0.0.1:17321";

export class CardServiceError extends Error {
  constructor(kind, message, { code, status, error, retryAfterMs } = {}) {
    super(message);
    this.name = "CardServiceError";
    this.kind = kind;
    this.code = code; // the card library's result code (kind "card")
    this.status = status; // the HTTP status, when the service answered
    this.error = error; // the service's word for a refusal ("busy", "bad_holder_line"...)
    this.retryAfterMs = retryAfterMs; // kind "busy": when to try again
  }
}

// What the card library says when no card lies on the reader.
const NO_CARD = -200006;

const sleep = (ms, signal) =>
  new Promise((resolve, reject) => {
    const timer = setTimeout(resolve, ms);
    signal?.addEventListener("abort", () => {
      clearTimeout(timer);
      reject(signal.reason);
    }, { once: true });
  });

// A signal that aborts when the caller's does, or after timeoutMs.
function limit(signal, timeoutMs) {
  const controller = new AbortController();
  const timer = setTimeout(
    () => controller.abort(new CardServiceError("timeout", `no answer within ${timeoutMs} ms`)), timeoutMs);
  const onAbort = () => controller.abort(new CardServiceError("aborted", "the request was aborted"));
  if (signal?.aborted) onAbort();
  signal?.addEventListener("abort", onAbort, { once: true });
  return {
    signal: controller.signal,
    done() {
      clearTimeout(timer);
      signal?.removeEventListener("abort", onAbort);
    },
  };
}

function retryAfterMs(response) {
  const seconds = Number(response.headers.get("Retry-After"));
  return Number.isFinite(seconds) && seconds >= 0 ? seconds * 1000 : 1000;
}

export class CardService {
  // url: where the service listens; timeoutMs: the default time limit of a
  // call; busyRetries: how often a "busy" answer is tried again.
  constructor({ url = DEFAULT_URL, timeoutMs = 15000, busyRetries = 3 } = {}) {
    this.url = url.replace(/\/+$/, "");
    this.timeoutMs = timeoutMs;
    this.busyRetries = busyRetries;
  }

  // The six fields of the card on the reader. onBusy(retryAfterMs) is called
  // before each retry of a "busy" answer.
  async readCard({ signal, timeoutMs, onBusy } = {}) {
    return fields(await this.#call("POST", "/v1/card", {}, { signal, timeoutMs, onBusy }));
  }

  // The card laid on within waitMs (up to 60000), or null when none came.
  async waitForCard({ waitMs = 30000, signal, timeoutMs, onBusy } = {}) {
    const limitMs = timeoutMs ?? waitMs + this.timeoutMs;
    try {
      return fields(await this.#call("POST", "/v1/card", { wait_ms: waitMs }, { signal, timeoutMs: limitMs, onBusy }));
    } catch (e) {
      if (e instanceof CardServiceError && e.kind === "card" && e.code === NO_CARD) return null;
      throw e;
    }
  }

  // The text of a QR code.
  async readQrCode({ scanParam = 20, signal, timeoutMs, onBusy } = {}) {
    const answer = await this.#call("POST", "/v1/qr", { scan_param: scanParam }, { signal, timeoutMs, onBusy });
    return answer.qr_text;
  }

  // The card library's message for any result code.
  async message(code, { signal, timeoutMs } = {}) {
    return (await this.#call("POST", "/v1/message", { code }, { signal, timeoutMs, answerIsMessage: true })).message;
  }

  // { status: "ok", version }.
  async health({ signal, timeoutMs } = {}) {
    return this.#call("GET", "/v1/health", undefined, { signal, timeoutMs });
  }

  // Card events as they come: onCard(fields) for a card laid on and read,
  // onReadFailed({code, message} or {error, message}) for a read that failed,
  // onRemoved() when the card is taken away. onError(CardServiceError) when
  // the stream cannot be had; it is tried again (after retryMs, or what a
  // "busy" answer asks), except for "origin_not_allowed". Returns
  // { close() }; aborting signal closes it too.
  subscribe({ onCard, onReadFailed, onRemoved, onError, signal, retryMs = 2000 } = {}) {
    const controller = new AbortController();
    const close = () => controller.abort(new CardServiceError("aborted", "the subscription was closed"));
    signal?.addEventListener("abort", close, { once: true });
    let lastCard = null; // a stream taken up again tells of the card that lay there before
    const dispatch = (name, data) => {
      const value = JSON.parse(data);
      if (name === "card") {
        if (data === lastCard) return;
        lastCard = data;
        onCard?.(fields(value));
      } else if (name === "read_failed") {
        lastCard = null;
        onReadFailed?.(value);
      } else if (name === "removed") {
        lastCard = null;
        onRemoved?.();
      }
    };
    (async () => {
      while (!controller.signal.aborted) {
        let pause = 500; // the service ends a stream now and then; it is taken up again
        try {
          const response = await this.#fetch(this.url + "/v1/events", { signal: controller.signal });
          if (response.status !== 200) throw await failure(response);
          await readEvents(response.body, dispatch);
        } catch (e) {
          if (controller.signal.aborted) return;
          const error = e instanceof CardServiceError ? e : new CardServiceError("not_running", String(e));
          onError?.(error);
          if (error.kind === "origin_not_allowed") return;
          pause = error.retryAfterMs ?? retryMs;
        }
        try {
          await sleep(pause, controller.signal);
        } catch {
          return;
        }
      }
    })();
    return { close };
  }

  // One request, its "busy" answers tried again within the time limit.
  async #call(method, path, body, { signal, timeoutMs, onBusy, answerIsMessage = false }) {
    const { signal: limited, done } = limit(signal, timeoutMs ?? this.timeoutMs);
    try {
      for (let attempt = 0; ; ++attempt) {
        // A string body keeps the request "simple": no preflight before it.
        const response = await this.#fetch(this.url + path, {
          method,
          body: body === undefined ? undefined : JSON.stringify(body),
          signal: limited,
        });
        if (response.status === 503 && attempt < this.busyRetries) {
          const wait = retryAfterMs(response);
          await response.body?.cancel();
          onBusy?.(wait);
          await sleep(wait, limited);
          continue;
        }
        if (response.status !== 200) throw await failure(response);
        const answer = await response.json();
        if (!answerIsMessage && "code" in answer && answer.code !== 0) {
          throw new CardServiceError("card", answer.message, { code: answer.code, status: 200 });
        }
        return answer;
      }
    } catch (e) {
      // An abort surfaces as the browser's own error where the body is read.
      throw limited.aborted && !(e instanceof CardServiceError) ? limited.reason : e;
    } finally {
      done();
    }
  }

  // fetch, with a failure to reach the service told apart: an answer the page
  // may not read (another origin) from no answer at all.
  async #fetch(url, init) {
    try {
      return await fetch(url, { ...init, cache: "no-store" });
    } catch (e) {
      if (init.signal?.aborted) throw init.signal.reason;
      let kind = "not_running";
      try {
        await fetch(this.url + "/v1/health", { mode: "no-cors", cache: "no-store", signal: init.signal });
        kind = "origin_not_allowed";
      } catch {
        if (init.signal?.aborted) throw init.signal.reason;
      }
      throw new CardServiceError(
        kind,
        kind === "not_running" ? `the card service does not answer at ${this.url}` :
                                 `the card service at ${this.url} does not serve ${globalThis.location?.origin}`);
    }
  }
}

// The six fields of a card answer, without its code.
function fields(answer) {
  const { code, ...card } = answer;
  return card;
}

async function failure(response) {
  let answer = {};
  try {
    answer = await response.json();
  } catch {}
  const details = { status: response.status, error: answer.error };
  if (response.status === 503) {
    return new CardServiceError("busy", answer.message ?? "the card reader is busy",
                                { ...details, retryAfterMs: retryAfterMs(response) });
  }
  return new CardServiceError("refused", answer.message ?? `HTTP ${response.status}`, details);
}

// Server-Sent Events from a stream: each event's name and data, until the end.
async function readEvents(stream, dispatch) {
  const reader = stream.pipeThrough(new TextDecoderStream()).getReader();
  let text = "";
  for (;;) {
    const { value, done } = await reader.read();
    if (done) return;
    text += value.replace(/\r\n?/g, "\n");
    let end;
    while ((end = text.indexOf("\n\n")) >= 0) {
      let name = "message";
      const data = [];
      for (const line of text.slice(0, end).split("\n")) {
        if (line.startsWith("event:")) name = line.slice(6).trim();
        else if (line.startsWith("data:")) data.push(line.slice(5).replace(/^ /, ""));
      }
      text = text.slice(end + 2);
      if (data.length) dispatch(name, data.join("\n"));
    }
  }
}
