// Serving one client connection (the Session of session.h): each request is
// read within the bounds of size, header count and time, the request handler
// decides, and the answer is written. A request that needs the card holds no
// thread while it waits: the card worker's outcome, the request's time bound
// and the client going away all arrive as events on the connection's event
// loop, which one thread runs.
#pragma once

#include <atomic>
#include <cstddef>

#include <boost/asio/ip/tcp.hpp>

#include "http_server.h"

namespace cardd {

class CardWorker;
class RequestHandler;
class RequestLog;

struct ServerContext {
  RequestHandler& handler;
  CardWorker& worker;
  RequestLog& log;
  HttpLimits limits;
  std::atomic<size_t> connections{0};  // served
  std::atomic<size_t> refused{0};      // over the limit, being told so
};

// Serves the connection (refused: answers its first request 503 and closes).
void ServeConnection(boost::asio::ip::tcp::socket socket, ServerContext& context, bool refused);

}  // namespace cardd
