#include "http_session.h"

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "card_watch.h"
#include "card_worker.h"
#include "request_handler.h"
#include "request_log.h"
#include "unparsed_head.h"

namespace cardd {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// After an error answer the connection is closed; what the client is still
// sending is read and dropped for a moment first, so that the close does not
// reset the connection before the client has read the answer.
constexpr std::chrono::milliseconds kLingerTime{500};
constexpr size_t kLingerBytes = 1 << 20;
// Bytes a client sends while its request waits for the card (browsers send
// none): dropped, and the connection closed after the answer; past this
// many, the connection is closed at once.
constexpr size_t kBytesWhileWaiting = 64 * 1024;
// Event streams: a comment line now and then shows a client that has gone;
// a stream ends after its lifetime (EventSource reconnects after the retry
// time it was given), or when its client reads so little that this many
// events wait to be written.
constexpr std::chrono::seconds kStreamHeartbeat{15};
constexpr std::chrono::minutes kStreamLifetime{10};
constexpr size_t kStreamBacklog = 64;
constexpr const char* kStreamRetry = "retry: 2000\n\n";

std::optional<std::string_view> Single(const http::request<http::string_body>& request, http::field field,
                                       bool* repeated) {
  if (request.count(field) > 1) *repeated = true;
  const auto found = request.find(field);
  if (found == request.end()) return std::nullopt;
  return found->value();
}

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, ServerContext& context, bool refused)
      : socket_(std::move(socket)),
        timer_(socket_.get_executor()),
        context_(context),
        refused_(refused),
        buffer_(context.limits.headerBytes + context.limits.bodyBytes + 1024) {
    beast::error_code failed;
    const tcp::endpoint peer = socket_.remote_endpoint(failed);
    peer_ = failed ? "?" : peer.address().to_string() + ":" + std::to_string(peer.port());
  }
  ~Session() { --(refused_ ? context_.refused : context_.connections); }

  void Start() { ReadRequest(); }

 private:
  using Request = http::request<http::string_body>;
  using Response = http::response<http::string_body>;
  enum class Expiry { kCancelIo, kWorkTime, kStreamTick };

  // ---- the connection's one timer ----

  void Arm(Clock::duration time, Expiry expiry) { ArmAt(Clock::now() + time, expiry); }

  void ArmAt(Clock::time_point when, Expiry expiry) {
    timedOut_ = false;
    const uint64_t generation = ++generation_;
    timer_.expires_at(when);
    timer_.async_wait([self = shared_from_this(), generation, expiry](beast::error_code ec) {
      if (ec || generation != self->generation_ || self->closed_) return;
      self->OnTimer(expiry);
    });
  }

  void Disarm() {
    ++generation_;
    timer_.cancel();
  }

  void OnTimer(Expiry expiry) {
    switch (expiry) {
      case Expiry::kCancelIo: {
        // The pending read or write ends with an error.
        timedOut_ = true;
        beast::error_code ignored;
        socket_.cancel(ignored);
        break;
      }
      case Expiry::kWorkTime:
        return OnWorkTimeOver();
      case Expiry::kStreamTick:
        return OnStreamTick();
    }
  }

  // ---- reading a request ----

  void ReadRequest() {
    parser_.emplace();
    parser_->header_limit(static_cast<uint32_t>(context_.limits.headerBytes));
    parser_->body_limit(context_.limits.bodyBytes);
    origin_.reset();
    Arm(refused_ ? context_.limits.refusedRequestTime : context_.limits.requestTime, Expiry::kCancelIo);
    http::async_read(socket_, buffer_, *parser_, beast::bind_front_handler(&Session::OnRead, shared_from_this()));
  }

  void OnRead(beast::error_code ec, size_t) {
    const bool timedOut = timedOut_;
    Disarm();
    arrival_ = Clock::now();
    if (ec == http::error::end_of_stream) return Close();
    if (ec) {
      if (timedOut) {
        // A client that sent nothing more after its last answer simply goes.
        if (parser_->got_some() || buffer_.size() > 0) return Fail(408, "timeout", "the request took too long to arrive");
        return Close();
      }
      if (ec == http::error::header_limit) return Fail(431, "too_large", "the request head is too large");
      if (ec == http::error::body_limit || ec == http::error::buffer_overflow)
        return Fail(413, "too_large", "the request body is too large");
      if (ec.category() == http::make_error_code(http::error::bad_target).category())
        return Fail(400, "bad_request", "the request is not valid HTTP/1.1");
      return Close();
    }

    const Request& request = parser_->get();
    const auto fieldCount = static_cast<size_t>(std::distance(request.begin(), request.end()));
    if (fieldCount > context_.limits.headerFields) {
      return Fail(431, "too_many_headers", "the request has too many header fields");
    }
    bool repeated = false;
    HttpRequestView view;
    view.method = request.method_string();
    view.target = request.target();
    view.host = Single(request, http::field::host, &repeated);
    view.origin = Single(request, http::field::origin, &repeated);
    view.requestMethod = Single(request, http::field::access_control_request_method, &repeated);
    const auto privateNetwork = request.find("Access-Control-Request-Private-Network");
    view.requestsPrivateNetwork = privateNetwork != request.end() && beast::iequals(privateNetwork->value(), "true");
    view.body = request.body();
    if (repeated) return Fail(400, "bad_request", "Host and Origin may be sent only once");
    if (view.origin) origin_ = std::string(*view.origin);
    if (refused_) {
      return Send(context_.handler.Refuse(503, "busy", "the card service has as many connections open as it serves; try again",
                                          origin_),
                  false);
    }

    Decision decision = context_.handler.Handle(view);
    keepAlive_ = request.keep_alive();
    if (!decision.work) return Send(std::move(decision.answer), keepAlive_);
    work_ = decision.work;
    ++serial_;
    switch (work_->kind) {
      case CardWork::Kind::kReadCard:
      case CardWork::Kind::kReadQrCode:
        return StartCall();
      case CardWork::Kind::kWaitForCard:
        return StartWait();
      case CardWork::Kind::kEvents:
        return StartStream();
    }
  }

  // The origin of a request refused before it could be read whole: among the
  // fields parsed so far, else among the bytes not parsed yet.
  std::optional<std::string> UnreadOrigin() const {
    bool repeated = false;
    std::optional<std::string_view> origin = Single(parser_->get(), http::field::origin, &repeated);
    if (repeated) return std::nullopt;
    if (!origin) {
      const auto bytes = buffer_.data();
      origin = OriginInUnparsedHead(std::string_view(static_cast<const char*>(bytes.data()), bytes.size()));
    }
    return origin ? std::optional<std::string>(*origin) : std::nullopt;
  }

  // An answer that ends the connection: the request could not be read whole.
  void Fail(int status, std::string_view word, std::string_view message) {
    origin_ = UnreadOrigin();
    Send(context_.handler.Refuse(status, word, message, origin_), false);
  }

  // ---- card work: one call, or a wait for a card ----

  // Hands what the worker gives over to this connection's strand; an outcome
  // for an earlier request of the connection is dropped there.
  CardWorker::Delivery Deliver() {
    return [weak = weak_from_this(), executor = socket_.get_executor(), serial = serial_](const CardWorker::Outcome& outcome) {
      asio::post(executor, [weak, serial, outcome] {
        auto self = weak.lock();
        if (self && !self->closed_ && self->work_ && self->serial_ == serial) self->OnOutcome(*outcome, outcome);
      });
    };
  }

  void StartCall() {
    const CardCall call = work_->kind == CardWork::Kind::kReadQrCode ? CardCall::kReadQrCode : CardCall::kReadCard;
    ticket_ = context_.worker.Submit(call, work_->scanParam, Deliver());
    if (!ticket_) return Conclude(Busy("as many requests wait for the card reader as it takes; try again"));
    AwaitWork();
  }

  void StartWait() {
    watch_ = context_.worker.StartWatch(CardWorker::WatchKind::kWait, Deliver());
    if (!watch_) return Conclude(Busy("as many reads wait for a card as the service takes; try again"));
    AwaitWork();
  }

  // busy_wait_ms, or the wait for a card, counts from the request's arrival.
  void AwaitWork() {
    ArmAt(arrival_ + work_->within, Expiry::kWorkTime);
    WatchClient();
  }

  HttpAnswer Busy(std::string_view why) const { return context_.handler.Refuse(503, "busy", why, origin_); }

  void OnOutcome(const CardOutcome& outcome, const CardWorker::Outcome& shared) {
    if (answer_) return;
    switch (work_->kind) {
      case CardWork::Kind::kEvents:
        return OnStreamOutcome(outcome);
      case CardWork::Kind::kWaitForCard:
        if (common::IsNoCard(outcome.code)) {
          lastSeen_ = shared;
          return;
        }
        watch_.reset();
        break;
      default:
        ticket_.reset();
        break;
    }
    Conclude(context_.handler.Finish(*work_, outcome, origin_));
  }

  void OnWorkTimeOver() {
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
  void Conclude(HttpAnswer answer) {
    answer_ = std::move(answer);
    Disarm();
    if (watchingClient_) {
      beast::error_code ignored;
      socket_.cancel(ignored);
      return;  // OnClientBytes sends it
    }
    SendAnswer();
  }

  void SendAnswer() {
    HttpAnswer answer = std::move(*answer_);
    answer_.reset();
    work_.reset();
    lastSeen_.reset();
    Send(std::move(answer), keepAlive_ && !clientSentMore_);
  }

  // While a request waits, a read on the connection tells when the client
  // goes away: its wait then ends, and a call that has not started is withdrawn.
  void WatchClient() {
    watchingClient_ = true;
    socket_.async_read_some(asio::buffer(scratch_), [self = shared_from_this()](beast::error_code ec, size_t n) {
      self->OnClientBytes(ec, n);
    });
  }

  void OnClientBytes(beast::error_code ec, size_t n) {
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

  // ---- an event stream ----

  void StartStream() {
    watch_ = context_.worker.StartWatch(CardWorker::WatchKind::kStream, Deliver());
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

  void OnStreamOutcome(const CardOutcome& outcome) {
    const common::CardEvent event = presence_.Next(outcome.code, outcome.Text());
    if (event != common::CardEvent::kNone) Enqueue(context_.handler.EventText(event, outcome));
  }

  void OnStreamTick() {
    if (Clock::now() >= streamEnds_) return Close();
    Enqueue(": keep-alive\n\n");
    Arm(kStreamHeartbeat, Expiry::kStreamTick);
  }

  void Enqueue(std::string text) {
    if (outbox_.size() >= kStreamBacklog) return Close();
    outbox_.push_back(std::move(text));
    if (!writing_) WriteNext();
  }

  void WriteNext() {
    writing_ = !outbox_.empty();
    if (!writing_) return;
    asio::async_write(socket_, asio::buffer(outbox_.front()), [self = shared_from_this()](beast::error_code ec, size_t) {
      if (self->closed_) return;
      if (ec) return self->Close();
      self->outbox_.pop_front();
      self->WriteNext();
    });
  }

  // ---- writing an answer ----

  template <typename Message>
  static void SetCommonFields(Message* message, const HttpAnswer& answer) {
    message->set(http::field::cache_control, "no-store");
    message->set("X-Content-Type-Options", "nosniff");
    for (const auto& [name, value] : answer.headers) message->set(name, value);
  }

  void Send(HttpAnswer answer, bool keepAlive) {
    response_.emplace(static_cast<http::status>(answer.status), 11);
    if (!answer.body.empty()) response_->set(http::field::content_type, "application/json; charset=utf-8");
    SetCommonFields(&*response_, answer);
    response_->body() = std::move(answer.body);
    response_->keep_alive(keepAlive);
    // A 204 has no content, and says nothing of its length (RFC 9110 §8.6).
    if (answer.status != 204) response_->prepare_payload();

    // Logged as the answer is handed over rather than once it is written: a
    // stop right after the client has its answer must not lose the line.
    Log(answer.status, answer.cardCode);
    Arm(context_.limits.requestTime, Expiry::kCancelIo);
    http::async_write(socket_, *response_, beast::bind_front_handler(&Session::OnWrite, shared_from_this()));
  }

  void OnWrite(beast::error_code ec, size_t) {
    Disarm();
    if (ec) return Close();
    if (response_->keep_alive()) return ReadRequest();
    Linger();
  }

  void Linger() {
    beast::error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_send, ignored);
    lingered_ = 0;
    Arm(kLingerTime, Expiry::kCancelIo);
    ReadAndDrop();
  }

  void ReadAndDrop() {
    socket_.async_read_some(asio::buffer(scratch_), [self = shared_from_this()](beast::error_code ec, size_t n) {
      self->lingered_ += n;
      if (ec || self->lingered_ > kLingerBytes) return self->Close();
      self->ReadAndDrop();
    });
  }

  void Log(int status, std::optional<int32_t> cardCode, std::string_view note = {}) {
    LogEntry entry;
    entry.peer = peer_;
    if (parser_ && parser_->is_header_done()) {
      entry.method = parser_->get().method_string();
      entry.target = parser_->get().target();
    }
    if (origin_) entry.origin = *origin_;
    entry.status = status;
    entry.cardCode = cardCode;
    entry.note = note;
    entry.elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - arrival_);
    context_.log.Write(entry);
  }

  void Close() {
    if (closed_) return;
    closed_ = true;
    if (ticket_) context_.worker.Withdraw(ticket_);
    ticket_.reset();
    watch_.reset();
    Disarm();
    beast::error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
  }

  tcp::socket socket_;
  asio::steady_timer timer_;
  ServerContext& context_;
  const bool refused_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::optional<Response> response_;
  std::string peer_;
  std::optional<std::string> origin_;  // the request's, as sent
  bool keepAlive_ = false;
  Clock::time_point arrival_ = Clock::now();  // of the request, read whole
  uint64_t generation_ = 0;
  bool timedOut_ = false;
  bool closed_ = false;
  size_t lingered_ = 0;
  std::array<char, 4096> scratch_{};

  // The card work of the current request.
  std::optional<CardWork> work_;
  uint64_t serial_ = 0;  // of the request that has card work
  std::shared_ptr<CardWorker::Ticket> ticket_;
  std::unique_ptr<CardWorker::Watch> watch_;
  CardWorker::Outcome lastSeen_;  // a wait's last read: no card
  std::optional<HttpAnswer> answer_;
  bool watchingClient_ = false;
  bool clientSentMore_ = false;
  size_t bytesWhileWaiting_ = 0;

  // An event stream.
  common::CardPresence presence_;
  std::deque<std::string> outbox_;
  bool writing_ = false;
  Clock::time_point streamEnds_;
};

}  // namespace

void ServeConnection(tcp::socket socket, ServerContext& context, bool refused) {
  ++(refused ? context.refused : context.connections);
  std::make_shared<Session>(std::move(socket), context, refused)->Start();
}

}  // namespace cardd
