// The HTTP/1.1 listener on 127.0.0.1: reads each request within bounds of size,
// header count and time, hands it to the request handler and writes the answer.
// A few threads serve the connections, so one slow client or one long card
// read never stops the others from being answered.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace cardd {

class RequestHandler;
class RequestLog;

struct HttpLimits {
  size_t headerBytes = 8 * 1024;  // request line and header fields together
  size_t headerFields = 64;
  size_t bodyBytes = 4 * 1024;
  std::chrono::milliseconds requestTime{10000};  // from the first byte (or the end of the last answer) to the whole request
  size_t connections = 64;                       // open at once; more are closed at once
  int threads = 4;
};

class HttpServer {
 public:
  HttpServer(RequestHandler& handler, RequestLog& log, const HttpLimits& limits);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds 127.0.0.1:port (0: a free port) and starts serving.
  bool Start(uint16_t port, std::string* error);
  // The port bound, once started.
  uint16_t port() const;
  // Blocks until the process is asked to stop (SIGINT, SIGTERM, Ctrl+C).
  void WaitForStopSignal();
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace cardd
