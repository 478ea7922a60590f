// One client connection (http_session.h), as one class whose work is spread
// over three files by concern:
//   session.cpp               reading requests, writing answers, the timer, closing
//   session_card_work.cpp     a request that waits for the card worker
//   session_event_stream.cpp  an event stream
// Everything runs on the connection's event loop, on its one thread.
#pragma once

#include <array>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "card_watch.h"
#include "card_worker.h"
#include "http_session.h"
#include "request_handler.h"

namespace cardd {

// The fields every answer carries, and the answer's own.
template <typename Message>
void SetCommonFields(Message* message, const HttpAnswer& answer) {
  message->set(boost::beast::http::field::cache_control, "no-store");
  message->set("X-Content-Type-Options", "nosniff");
  for (const auto& [name, value] : answer.headers) message->set(name, value);
}

class Session : public std::enable_shared_from_this<Session> {
 public:
  using Clock = std::chrono::steady_clock;

  Session(boost::asio::ip::tcp::socket socket, ServerContext& context, bool refused);
  ~Session();

  void Start() { ReadRequest(); }

 private:
  using Request = boost::beast::http::request<boost::beast::http::string_body>;
  using Response = boost::beast::http::response<boost::beast::http::string_body>;
  enum class Expiry { kCancelIo, kWorkTime, kStreamTick };

  // ---- session.cpp ----
  // The connection's one deadline: each arming replaces the last. A later
  // deadline than the timer's is only noted (the timer, when it comes, waits
  // on), so that an answered request costs no timer call of its own.
  void Arm(Clock::duration time, Expiry expiry) { ArmAt(Clock::now() + time, expiry); }
  void ArmAt(Clock::time_point when, Expiry expiry);
  void Disarm() { deadline_ = Clock::time_point::max(); }
  void StartTimer(Clock::time_point when);
  void OnTimerDue();
  void OnTimer(Expiry expiry);
  void ReadRequest();
  void OnRead(boost::beast::error_code ec, size_t);
  std::optional<std::string> UnreadOrigin() const;
  void Fail(int status, std::string_view word, std::string_view message);
  void Send(HttpAnswer answer, bool keepAlive);
  void OnWrite(boost::beast::error_code ec, size_t);
  void Linger();
  void ReadAndDrop();
  void Log(int status, std::optional<int32_t> cardCode, std::string_view note = {});
  void Close();

  // ---- session_card_work.cpp ----
  CardWorker::Delivery Deliver();
  void StartCall();
  void StartWait();
  void AwaitWork();
  HttpAnswer Busy(std::string_view why) const;
  HttpAnswer Stopping() const;
  void OnOutcome(const CardWorker::Outcome& outcome);
  void OnWorkTimeOver();
  void Conclude(HttpAnswer answer);
  void SendAnswer();
  void WatchClient();
  void OnClientBytes(boost::beast::error_code ec, size_t n);

  // ---- session_event_stream.cpp ----
  void StartStream();
  void OnStreamOutcome(const CardOutcome& outcome);
  void OnStreamTick();
  void Enqueue(std::string text);
  void WriteNext();

  boost::asio::ip::tcp::socket socket_;
  boost::asio::steady_timer timer_;
  ServerContext& context_;
  const bool refused_;
  boost::beast::flat_buffer buffer_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
  std::optional<Response> response_;
  std::optional<boost::beast::http::response_serializer<boost::beast::http::string_body>> serializer_;
  std::string peer_;
  std::optional<std::string> origin_;  // the request's, as sent
  bool keepAlive_ = false;
  Clock::time_point arrival_ = Clock::now();  // of the request, read whole
  Clock::time_point deadline_ = Clock::time_point::max();  // max: none
  Expiry expiry_ = Expiry::kCancelIo;
  bool timerPending_ = false;
  uint64_t generation_ = 0;  // of the timer's latest wait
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

}  // namespace cardd
