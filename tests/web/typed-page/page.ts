// A page's script written against the client's declarations: it uses every
// export, so that tsc --strict finds a declaration that does not fit.
import { CardService, CardServiceError, DEFAULT_URL } from "citizencard-client";
import type { Card, CardServiceErrorKind, Health, ReadFailure, Subscription } from "citizencard-client";

const out = document.querySelector<HTMLPreElement>("#out")!;
const cards = new CardService({ url: DEFAULT_URL, timeoutMs: 10000, busyRetries: 2 });

const show = (card: Card | null): void => {
  out.textContent = card ? `${card.holder_name} ${card.identity_number} ${card.sex}` : "没有放卡";
};
const explain = (e: unknown): string => {
  if (!(e instanceof CardServiceError)) return String(e);
  const texts: Partial<Record<CardServiceErrorKind, string>> = {
    not_running: "读卡服务未运行",
    busy: `读卡器正忙，${e.retryAfterMs ?? 1000} 毫秒后再试`,
    card: `${e.message}（${e.code}）`,
    refused: `${e.error}（HTTP ${e.status}）`,
  };
  return texts[e.kind] ?? e.message;
};

async function run(): Promise<void> {
  const controller = new AbortController();
  try {
    const card: Card = await cards.readCard({ signal: controller.signal, onBusy: (ms: number) => console.log(ms) });
    show(card);
    show(await cards.waitForCard({ waitMs: 30000, timeoutMs: 45000 }));
    const qr: string = await cards.readQrCode({ scanParam: 20 });
    const message: string = await cards.message(-200006);
    const health: Health = await cards.health({ timeoutMs: 1000 });
    out.textContent += `${qr} ${message} ${health.status} ${health.version}`;
  } catch (e) {
    out.textContent = explain(e);
  }
  const subscription: Subscription = cards.subscribe({
    onCard: show,
    onReadFailed: (failure: ReadFailure) => {
      out.textContent = "code" in failure ? `${failure.code} ${failure.message}` : failure.error;
    },
    onRemoved: () => show(null),
    onError: (error: CardServiceError) => console.warn(error.kind),
    signal: controller.signal,
    retryMs: 2000,
  });
  subscription.close();
  throw new CardServiceError("aborted", "closed", { status: 0 });
}

run().catch(console.error);
