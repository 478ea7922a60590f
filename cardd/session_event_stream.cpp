// An event stream: Server-Sent Events over a connection that stays open,
// one event for each change a card watch sees.
#include "session.h"

#include <sstream>

namespace cardd {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

// A comment line now and then shows a client that has gone; a stream ends
// after its lifetime (EventSource reconnects after the retry time it was
// given), or when its client reads so little that this many events wait to
// be written.
constexpr std::chrono::seconds kStreamHeartbeat{15};
constexpr std::chrono::minutes kStreamLifetime{10};
constexpr size_t kStreamBacklog = 64;
constexpr const char* kStreamRetry = "retry: 2000\n\n";

}  // namespace

void Session::StartStream() {
  watch_ = context_.worker.StartWatch(CardWorker::WatchKind::kStream, Deliver());
  if (!watch_ && context_.worker.Stopping()) return Conclude(Stopping());
  if (!watch_) return Conclude(Busy("as many event streams are open as the service takes; try again"));
  const HttpAnswer head = context_.handler.EventStreamHead(origin_);
  http::response<http::empty_body> response(http::status::ok, 11);
  SetCommonFields(&response, head);
  response.keep_alive(false);  // the stream ends when the connection does
  std::ostringstream text;
  text << response.base();
  Log(head.status, std::nullopt);
  presence_ = common::CardPresence();
  streamEnds_ = Clock::now() + kStreamLifetime;
  Enqueue(text.str() + kStreamRetry);
  Arm(kStreamHeartbeat, Expiry::kStreamTick);
  WatchClient();
}

void Session::OnStreamOutcome(const CardOutcome& outcome) {
  const common::CardEvent event = presence_.Next(outcome.code, outcome.Text());
  if (event != common::CardEvent::kNone) Enqueue(context_.handler.EventText(event, outcome));
}

void Session::OnStreamTick() {
  if (Clock::now() >= streamEnds_) return Close();
  Enqueue(": keep-alive\n\n");
  Arm(kStreamHeartbeat, Expiry::kStreamTick);
}

void Session::Enqueue(std::string text) {
  if (outbox_.size() >= kStreamBacklog) return Close();
  outbox_.push_back(std::move(text));
  if (!writing_) WriteNext();
}

void Session::WriteNext() {
  writing_ = !outbox_.empty();
  if (!writing_) return;
  asio::async_write(socket_, asio::buffer(outbox_.front()), [self = shared_from_this()](beast::error_code ec, size_t) {
    if (self->closed_) return;
    if (ec) return self->Close();
    self->outbox_.pop_front();
    self->WriteNext();
  });
}

}  // namespace cardd
