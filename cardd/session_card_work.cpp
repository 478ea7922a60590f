// A request that needs the card: handed to the card worker, answered from
// its outcome, or when the request's time bound is over; the client going
// away ends it.
#include "session.h"

#include <functional>

namespace cardd {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;

// Bytes a client sends while its request waits for the card (browsers send
// none): dropped, and the connection closed after the answer; past this
// many, the connection is closed at once.
constexpr size_t kBytesWhileWaiting = 64 * 1024;

}  // namespace

// Hands what the worker gives over to this connection's event loop; an outcome
// for an earlier request of the connection is dropped there. A watch's
// outcome the same as the last one handed over changes nothing (no event, no
// card for a waiting read) and is dropped on the worker's thread, so that an
// empty field or a card left on the reader does not wake this thread at
// every read.
CardWorker::Delivery Session::Deliver() {
  struct Last {
    bool given = false;
    int32_t code = 0;
    size_t digest = 0;
  };
  // Called on the worker's thread only, one call at a time.
  return [weak = weak_from_this(), executor = socket_.get_executor(), serial = serial_,
          last = std::make_shared<Last>()](const CardWorker::Outcome& outcome) {
    const size_t digest = std::hash<std::string_view>{}(outcome->Text());
    if (last->given && last->code == outcome->code && last->digest == digest) return;
    *last = Last{true, outcome->code, digest};
    asio::post(executor, [weak, serial, outcome] {
      auto self = weak.lock();
      if (self && !self->closed_ && self->work_ && self->serial_ == serial) self->OnOutcome(outcome);
    });
  };
}

void Session::StartCall() {
  const CardCall call = work_->kind == CardWork::Kind::kReadQrCode ? CardCall::kReadQrCode : CardCall::kReadCard;
  // Most reads end within a moment: answered at once, with no hand-over.
  // A call that has not started busy_wait_ms after the request came is
  // answered busy. With busy_wait_ms 0 the reader's state as the call comes
  // decides: a free reader takes it, a busy one is answered busy at once.
  const bool atOnce = work_->within <= work_->within.zero();
  CardWorker::Submitted submitted = context_.worker.Submit(call, work_->scanParam, Deliver(), CardWorker::kCallerLook,
                                                           atOnce ? CardWorker::kNowOrNever : arrival_ + work_->within);
  switch (submitted.refusal) {
    case CardWorker::Refusal::kNone:
      break;
    case CardWorker::Refusal::kQueueFull:
      return Conclude(Busy("as many requests wait for the card reader as it takes; try again"));
    case CardWorker::Refusal::kReaderBusy:
      return Conclude(Busy("the card reader is busy with another request; try again"));
    case CardWorker::Refusal::kStopping:
      return Conclude(Stopping());
  }
  if (submitted.outcome) return OnOutcome(submitted.outcome);
  ticket_ = std::move(submitted.ticket);
  if (atOnce) return WatchClient();  // it has started, or is next: answered when it ends
  AwaitWork();
}

void Session::StartWait() {
  watch_ = context_.worker.StartWatch(CardWorker::WatchKind::kWait, Deliver());
  if (!watch_ && context_.worker.Stopping()) return Conclude(Stopping());
  if (!watch_) return Conclude(Busy("as many reads wait for a card as the service takes; try again"));
  AwaitWork();
}

// busy_wait_ms, or the wait for a card, counts from the request's arrival.
void Session::AwaitWork() {
  ArmAt(arrival_ + work_->within, Expiry::kWorkTime);
  WatchClient();
}

HttpAnswer Session::Busy(std::string_view why) const { return context_.handler.Refuse(503, "busy", why, origin_); }

HttpAnswer Session::Stopping() const { return Busy("the card service is stopping; try again"); }

void Session::OnOutcome(const CardWorker::Outcome& outcome) {
  if (answer_) return;
  switch (work_->kind) {
    case CardWork::Kind::kEvents:
      return OnStreamOutcome(*outcome);
    case CardWork::Kind::kWaitForCard:
      if (common::IsNoCard(outcome->code)) {
        lastSeen_ = outcome;
        return;
      }
      watch_.reset();
      break;
    default:
      ticket_.reset();
      break;
  }
  Conclude(context_.handler.Finish(*work_, *outcome, origin_));
}

void Session::OnWorkTimeOver() {
  if (answer_) return;
  if (work_->kind == CardWork::Kind::kWaitForCard) {
    watch_.reset();
    // No card came: the last read's answer. No read at all: the reader
    // was taken by other requests all along.
    return Conclude(lastSeen_ ? context_.handler.Finish(*work_, *lastSeen_, origin_)
                              : Busy("the card reader was busy for the whole wait; try again"));
  }
  // A call that has started is answered when it ends.
  if (context_.worker.Withdraw(ticket_)) {
    ticket_.reset();
    Conclude(Busy("the card reader is busy with another request; try again"));
  }
}

// The answer is ready. The read that watches the client is stopped first:
// one read at a time on the connection.
void Session::Conclude(HttpAnswer answer) {
  answer_ = std::move(answer);
  Disarm();
  if (watchingClient_) {
    beast::error_code ignored;
    socket_.cancel(ignored);
    return;  // OnClientBytes sends it
  }
  SendAnswer();
}

void Session::SendAnswer() {
  HttpAnswer answer = std::move(*answer_);
  answer_.reset();
  work_.reset();
  lastSeen_.reset();
  Send(std::move(answer), keepAlive_ && !clientSentMore_);
}

// While a request waits, a read on the connection tells when the client
// goes away: its wait then ends, and a call that has not started is withdrawn.
void Session::WatchClient() {
  watchingClient_ = true;
  socket_.async_read_some(asio::buffer(scratch_), [self = shared_from_this()](beast::error_code ec, size_t n) {
    self->OnClientBytes(ec, n);
  });
}

void Session::OnClientBytes(beast::error_code ec, size_t n) {
  watchingClient_ = false;
  if (closed_) return;
  if (n > 0) {
    clientSentMore_ = true;
    bytesWhileWaiting_ += n;
  }
  if (answer_) return SendAnswer();
  if (ec) {
    if (work_->kind != CardWork::Kind::kEvents) Log(0, std::nullopt, "client gone");
    return Close();
  }
  if (bytesWhileWaiting_ > kBytesWhileWaiting) return Close();
  WatchClient();
}

}  // namespace cardd
