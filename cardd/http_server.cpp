#include "http_server.h"

#include <array>
#include <atomic>
#include <csignal>
#include <future>
#include <optional>
#include <thread>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "request_handler.h"
#include "request_log.h"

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
constexpr bool kReuseAddress = CARDD_REUSE_ADDRESS;

struct Shared {
  RequestHandler& handler;
  RequestLog& log;
  HttpLimits limits;
  std::atomic<size_t> connections{0};
};

std::optional<std::string_view> Single(const http::request<http::string_body>& request, http::field field,
                                       bool* repeated) {
  if (request.count(field) > 1) *repeated = true;
  const auto found = request.find(field);
  if (found == request.end()) return std::nullopt;
  return found->value();
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) { return beast::iequals(a, b); }

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, Shared& shared)
      : socket_(std::move(socket)),
        timer_(socket_.get_executor()),
        shared_(shared),
        buffer_(shared.limits.headerBytes + shared.limits.bodyBytes + 1024) {
    beast::error_code failed;
    const tcp::endpoint peer = socket_.remote_endpoint(failed);
    peer_ = failed ? "?" : peer.address().to_string() + ":" + std::to_string(peer.port());
  }
  ~Session() { --shared_.connections; }

  void Start() { ReadRequest(); }

 private:
  using Request = http::request<http::string_body>;
  using Response = http::response<http::string_body>;

  // The one timer of the connection: when it runs out the pending read or
  // write is cancelled and ends with an error.
  void Arm(std::chrono::milliseconds time) {
    timedOut_ = false;
    const uint64_t generation = ++generation_;
    timer_.expires_after(time);
    timer_.async_wait([self = shared_from_this(), generation](beast::error_code ec) {
      if (ec || generation != self->generation_) return;
      self->timedOut_ = true;
      beast::error_code ignored;
      self->socket_.cancel(ignored);
    });
  }

  void Disarm() {
    ++generation_;
    timer_.cancel();
  }

  void ReadRequest() {
    parser_.emplace();
    parser_->header_limit(static_cast<uint32_t>(shared_.limits.headerBytes));
    parser_->body_limit(shared_.limits.bodyBytes);
    Arm(shared_.limits.requestTime);
    http::async_read(socket_, buffer_, *parser_, beast::bind_front_handler(&Session::OnRead, shared_from_this()));
  }

  void OnRead(beast::error_code ec, size_t) {
    const bool timedOut = timedOut_;
    Disarm();
    started_ = Clock::now();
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
    if (fieldCount > shared_.limits.headerFields) {
      return Fail(431, "too_many_headers", "the request has too many header fields", &request);
    }
    bool repeated = false;
    HttpRequestView view;
    view.method = request.method_string();
    view.target = request.target();
    view.host = Single(request, http::field::host, &repeated);
    view.origin = Single(request, http::field::origin, &repeated);
    view.requestMethod = Single(request, http::field::access_control_request_method, &repeated);
    const auto privateNetwork = request.find("Access-Control-Request-Private-Network");
    view.requestsPrivateNetwork = privateNetwork != request.end() && EqualsIgnoringCase(privateNetwork->value(), "true");
    view.body = request.body();
    if (repeated) return Fail(400, "bad_request", "Host and Origin may be sent only once", &request);

    HttpAnswer answer = shared_.handler.Handle(view);
    Send(std::move(answer), request.keep_alive(), &request);
  }

  // An answer that ends the connection: the request could not be read whole.
  void Fail(int status, std::string_view word, std::string_view message, const Request* request = nullptr) {
    HttpAnswer answer;
    answer.status = status;
    answer.body = ErrorReply(status, word, message).json;
    Send(std::move(answer), false, request);
  }

  void Send(HttpAnswer answer, bool keepAlive, const Request* request) {
    response_.emplace(static_cast<http::status>(answer.status), 11);
    if (!answer.body.empty()) response_->set(http::field::content_type, "application/json; charset=utf-8");
    response_->set(http::field::cache_control, "no-store");
    response_->set("X-Content-Type-Options", "nosniff");
    for (const auto& [name, value] : answer.headers) response_->set(name, value);
    response_->body() = std::move(answer.body);
    response_->keep_alive(keepAlive);
    response_->prepare_payload();

    // Logged as the answer is handed over rather than once it is written: a
    // stop right after the client has its answer must not lose the line.
    LogEntry entry;
    entry.peer = peer_;
    if (request != nullptr) {
      entry.method = request->method_string();
      entry.target = request->target();
      const auto field = request->find(http::field::origin);
      if (field != request->end()) entry.origin = field->value();
    }
    entry.status = answer.status;
    entry.cardCode = answer.cardCode;
    entry.elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started_);
    shared_.log.Write(entry);

    Arm(shared_.limits.requestTime);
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
    Arm(kLingerTime);
    ReadAndDrop();
  }

  void ReadAndDrop() {
    socket_.async_read_some(asio::buffer(scratch_), [self = shared_from_this()](beast::error_code ec, size_t n) {
      self->lingered_ += n;
      if (ec || self->lingered_ > kLingerBytes) return self->Close();
      self->ReadAndDrop();
    });
  }

  void Close() {
    Disarm();
    beast::error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
  }

  tcp::socket socket_;
  asio::steady_timer timer_;
  Shared& shared_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::optional<Response> response_;
  std::string peer_;
  Clock::time_point started_ = Clock::now();
  uint64_t generation_ = 0;
  bool timedOut_ = false;
  size_t lingered_ = 0;
  std::array<char, 4096> scratch_{};
};

}  // namespace

struct HttpServer::Impl {
  Impl(RequestHandler& handler, RequestLog& log, const HttpLimits& limits) : shared{handler, log, limits} {}

  void Accept() {
    acceptor.async_accept(asio::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
      if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
      if (!ec) {
        if (shared.connections.load() >= shared.limits.connections) {
          shared.log.Note("refused a connection: " + std::to_string(shared.limits.connections) + " already open");
          beast::error_code ignored;
          socket.close(ignored);
        } else {
          ++shared.connections;
          std::make_shared<Session>(std::move(socket), shared)->Start();
        }
      }
      Accept();
    });
  }

  Shared shared;
  uint16_t port = 0;
  std::vector<std::thread> threads;
  // Destroyed before the members above: pending handlers hold sessions that use them.
  asio::io_context io;
  tcp::acceptor acceptor{io};
  asio::signal_set signals{io};
};

HttpServer::HttpServer(RequestHandler& handler, RequestLog& log, const HttpLimits& limits)
    : impl_(std::make_unique<Impl>(handler, log, limits)) {}

HttpServer::~HttpServer() { Stop(); }

bool HttpServer::Start(uint16_t port, std::string* error) {
  beast::error_code ec;
  const tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), port);
  impl_->acceptor.open(endpoint.protocol(), ec);
  // On Linux a restarted service may take its port again at once, past the
  // closed connections that still hold it; on Windows the same option would
  // let another program share the port, so the build leaves it off there.
  if (!ec && kReuseAddress) impl_->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) impl_->acceptor.bind(endpoint, ec);
  if (!ec) impl_->acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    *error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + ec.message();
    return false;
  }
  impl_->port = impl_->acceptor.local_endpoint().port();
  impl_->shared.handler.SetPort(impl_->port);
  impl_->Accept();
  for (int i = 0; i < impl_->shared.limits.threads; ++i) impl_->threads.emplace_back([this] { impl_->io.run(); });
  return true;
}

uint16_t HttpServer::port() const { return impl_->port; }

void HttpServer::WaitForStopSignal() {
  std::promise<void> stop;
  impl_->signals.add(SIGINT);
  impl_->signals.add(SIGTERM);
  impl_->signals.async_wait([&stop](beast::error_code, int) { stop.set_value(); });
  stop.get_future().wait();
}

void HttpServer::Stop() {
  if (impl_->threads.empty()) return;
  asio::post(impl_->io, [this] {
    beast::error_code ignored;
    impl_->acceptor.close(ignored);
  });
  impl_->io.stop();
  for (auto& thread : impl_->threads) thread.join();
  impl_->threads.clear();
}

}  // namespace cardd
