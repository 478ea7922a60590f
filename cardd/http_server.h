// The HTTP/1.1 listener on 127.0.0.1: accepts connections within a bound and
// shares them out among a few threads, each running an event loop of its own
// (http_session.h). No thread waits for the card: that is the card worker's
// alone (a thread looks out for a fast read's outcome for a bounded moment,
// CardWorker::kCallerLook).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace cardd {

class CardWorker;
class RequestHandler;
class RequestLog;

struct HttpLimits {
  size_t headerBytes = 8 * 1024;  // request line and header fields together
  size_t headerFields = 64;
  size_t bodyBytes = 4 * 1024;
  std::chrono::milliseconds requestTime{10000};  // from the first byte (or the end of the last answer) to the whole request
  size_t connections = 64;                       // served at once
  // Connections past those: each is answered 503 "busy" to its first
  // request, then closed. Past these too, a connection is closed at once.
  size_t refusedConnections = 16;
  std::chrono::milliseconds refusedRequestTime{2000};  // what such a connection has to send its request
  // No handler waits for the card or a client, so a thread per core of a
  // counter PC serves every connection.
  int threads = 2;
};

class HttpServer {
 public:
  HttpServer(RequestHandler& handler, CardWorker& worker, RequestLog& log, const HttpLimits& limits);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds 127.0.0.1:port (0: a free port) and starts serving.
  bool Start(uint16_t port, std::string* error);
  // The port bound, once started.
  uint16_t port() const;
  // Stops accepting, then the card worker (once its running call is over:
  // nothing it delivers may outlive the connections), then the connections.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace cardd
