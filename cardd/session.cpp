// Reading requests within their bounds, writing answers, the connection's
// timer and its end.
#include "session.h"

#include "request_log.h"
#include "unparsed_head.h"

namespace cardd {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// After an error answer the connection is closed; what the client is still
// sending is read and dropped for a moment first, so that the close does not
// reset the connection before the client has read the answer.
constexpr std::chrono::milliseconds kLingerTime{500};
constexpr size_t kLingerBytes = 1 << 20;

std::optional<std::string_view> Single(const http::request<http::string_body>& request, http::field field,
                                       bool* repeated) {
  if (request.count(field) > 1) *repeated = true;
  const auto found = request.find(field);
  if (found == request.end()) return std::nullopt;
  return found->value();
}

}  // namespace

Session::Session(tcp::socket socket, ServerContext& context, bool refused)
    : socket_(std::move(socket)),
      timer_(socket_.get_executor()),
      context_(context),
      refused_(refused),
      buffer_(context.limits.headerBytes + context.limits.bodyBytes + 1024) {
  beast::error_code failed;
  // A write that cannot be done at once says so rather than waiting (Send).
  socket_.non_blocking(true, failed);
  const tcp::endpoint peer = socket_.remote_endpoint(failed);
  peer_ = failed ? "?" : peer.address().to_string() + ":" + std::to_string(peer.port());
}

Session::~Session() { --(refused_ ? context_.refused : context_.connections); }

void Session::ArmAt(Clock::time_point when, Expiry expiry) {
  timedOut_ = false;
  deadline_ = when;
  expiry_ = expiry;
  if (!timerPending_ || timer_.expiry() > when) StartTimer(when);
}

void Session::StartTimer(Clock::time_point when) {
  timerPending_ = true;
  const uint64_t generation = ++generation_;
  timer_.expires_at(when);  // a wait still pending ends, as replaced
  timer_.async_wait([self = shared_from_this(), generation](beast::error_code ec) {
    if (generation != self->generation_) return;
    self->timerPending_ = false;
    if (!ec && !self->closed_) self->OnTimerDue();
  });
}

void Session::OnTimerDue() {
  if (deadline_ == Clock::time_point::max()) return;
  if (Clock::now() < deadline_) return StartTimer(deadline_);
  Disarm();
  OnTimer(expiry_);
}

void Session::OnTimer(Expiry expiry) {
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

void Session::ReadRequest() {
  parser_.emplace();
  parser_->header_limit(static_cast<uint32_t>(context_.limits.headerBytes));
  parser_->body_limit(context_.limits.bodyBytes);
  origin_.reset();
  Arm(refused_ ? context_.limits.refusedRequestTime : context_.limits.requestTime, Expiry::kCancelIo);
  http::async_read(socket_, buffer_, *parser_, beast::bind_front_handler(&Session::OnRead, shared_from_this()));
}

void Session::OnRead(beast::error_code ec, size_t) {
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
std::optional<std::string> Session::UnreadOrigin() const {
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
void Session::Fail(int status, std::string_view word, std::string_view message) {
  origin_ = UnreadOrigin();
  Send(context_.handler.Refuse(status, word, message, origin_), false);
}

void Session::Send(HttpAnswer answer, bool keepAlive) {
  response_.emplace(static_cast<http::status>(answer.status), 11);
  if (!answer.body.empty()) response_->set(http::field::content_type, "application/json; charset=utf-8");
  SetCommonFields(&*response_, answer);
  response_->body() = std::move(answer.body);
  response_->keep_alive(keepAlive);
  // A 204 has no content, and says nothing of its length (RFC 9110 §8.6).
  if (answer.status != 204) response_->prepare_payload();

  // Written at once when the connection takes it all, as it nearly always
  // does; the rest, if any, as the client reads.
  serializer_.emplace(*response_);
  beast::error_code ec;
  http::write(socket_, *serializer_, ec);
  const bool pending = ec == asio::error::would_block;
  if (pending) {
    Arm(context_.limits.requestTime, Expiry::kCancelIo);
    http::async_write(socket_, *serializer_, beast::bind_front_handler(&Session::OnWrite, shared_from_this()));
  }
  // Logged as the answer is handed over rather than once it is written: a
  // stop right after the client has its answer must not lose the line. The
  // write comes first, so that the client does not wait for the log.
  Log(answer.status, answer.cardCode);
  if (!pending) OnWrite(ec, 0);
}

void Session::OnWrite(beast::error_code ec, size_t) {
  Disarm();
  if (ec) return Close();
  if (response_->keep_alive()) return ReadRequest();
  Linger();
}

void Session::Linger() {
  beast::error_code ignored;
  socket_.shutdown(tcp::socket::shutdown_send, ignored);
  lingered_ = 0;
  Arm(kLingerTime, Expiry::kCancelIo);
  ReadAndDrop();
}

void Session::ReadAndDrop() {
  socket_.async_read_some(asio::buffer(scratch_), [self = shared_from_this()](beast::error_code ec, size_t n) {
    self->lingered_ += n;
    if (ec || self->lingered_ > kLingerBytes) return self->Close();
    self->ReadAndDrop();
  });
}

void Session::Log(int status, std::optional<int32_t> cardCode, std::string_view note) {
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

void Session::Close() {
  if (closed_) return;
  closed_ = true;
  if (ticket_) context_.worker.Withdraw(ticket_);
  ticket_.reset();
  watch_.reset();
  Disarm();
  timer_.cancel();  // its wait holds the session
  beast::error_code ignored;
  socket_.shutdown(tcp::socket::shutdown_both, ignored);
  socket_.close(ignored);
}

void ServeConnection(tcp::socket socket, ServerContext& context, bool refused) {
  ++(refused ? context.refused : context.connections);
  const auto loop = socket.get_executor();
  // Started on the connection's own event loop, where all its work runs.
  asio::post(loop, [session = std::make_shared<Session>(std::move(socket), context, refused)] { session->Start(); });
}

}  // namespace cardd
