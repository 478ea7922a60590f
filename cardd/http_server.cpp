#include "http_server.h"

#include <algorithm>
#include <thread>
#include <vector>

#include <boost/asio.hpp>

#include "card_worker.h"
#include "http_session.h"
#include "request_handler.h"
#include "request_log.h"
#include "sockets.h"

namespace cardd {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// After an accept that failed for want of a descriptor or memory: another
// try at once would fail the same way and spin.
constexpr std::chrono::milliseconds kAcceptPause{250};

}  // namespace

struct HttpServer::Impl {
  // An event loop and its thread. A loop with no connection yet waits for
  // one rather than ending.
  struct Loop {
    asio::io_context io{1};
    asio::executor_work_guard<asio::io_context::executor_type> idle = asio::make_work_guard(io);
  };
  static std::vector<std::unique_ptr<Loop>> MakeLoops(int count) {
    std::vector<std::unique_ptr<Loop>> loops;
    for (int i = 0; i < std::max(count, 1); ++i) loops.push_back(std::make_unique<Loop>());
    return loops;
  }

  Impl(RequestHandler& handler, CardWorker& worker, RequestLog& log, const HttpLimits& limits)
      : context{handler, worker, log, limits} {}

  // Each connection stays on the loop it was accepted for.
  asio::io_context& NextLoop() { return loops[nextLoop++ % loops.size()]->io; }

  void Accept() {
    acceptor.async_accept(NextLoop(), [this](boost::system::error_code ec, tcp::socket socket) {
      if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
      if (ec) {
        AcceptLater(ec);
        return;
      }
      if (failedAccepts != 0) {
        context.log.Note("accepting again after " + std::to_string(failedAccepts) + " failed accepts (" +
                         acceptFailure + ")");
        failedAccepts = 0;
      }
      const HttpLimits& limits = context.limits;
      if (context.connections.load() < limits.connections) {
        ServeConnection(std::move(socket), context, false);
      } else if (context.refused.load() < limits.refusedConnections) {
        ServeConnection(std::move(socket), context, true);
      } else {
        context.log.Note("closed a connection at once: " + std::to_string(limits.connections) + " open and " +
                         std::to_string(limits.refusedConnections) + " being refused");
        boost::system::error_code ignored;
        socket.close(ignored);
      }
      Accept();
    });
  }

  // The first failure of a run is logged at once, the count of the run when
  // accepting works again.
  void AcceptLater(const boost::system::error_code& ec) {
    if (failedAccepts++ == 0) {
      acceptFailure = ec.message();
      context.log.Note("cannot accept a connection (" + acceptFailure + "); trying again every " +
                       std::to_string(kAcceptPause.count()) + " ms");
    }
    acceptPause.expires_after(kAcceptPause);
    acceptPause.async_wait([this](boost::system::error_code waited) {
      if (!waited && acceptor.is_open()) Accept();
    });
  }

  ServerContext context;
  uint16_t port = 0;
  std::vector<std::thread> threads;
  // Each loop serves its share of the connections, so that a connection's
  // events never pass from one thread to another.
  // Destroyed before the members above: pending handlers hold sessions that use them.
  std::vector<std::unique_ptr<Loop>> loops = MakeLoops(context.limits.threads);
  size_t nextLoop = 0;  // used by the accepting loop alone
  tcp::acceptor acceptor{loops.front()->io};
  asio::steady_timer acceptPause{loops.front()->io};
  uint64_t failedAccepts = 0;  // in a row, by the accepting loop
  std::string acceptFailure;
};

HttpServer::HttpServer(RequestHandler& handler, CardWorker& worker, RequestLog& log, const HttpLimits& limits)
    : impl_(std::make_unique<Impl>(handler, worker, log, limits)) {}

HttpServer::~HttpServer() { Stop(); }

bool HttpServer::Start(uint16_t port, std::string* error) {
  boost::system::error_code ec;
  const tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), port);
  impl_->acceptor.open(endpoint.protocol(), ec);
  if (!ec && !plat::HoldListeningAddress(static_cast<std::uintptr_t>(impl_->acceptor.native_handle()))) {
    *error = "cannot set the listening socket's address option";
    return false;
  }
  if (!ec) impl_->acceptor.bind(endpoint, ec);
  if (!ec) impl_->acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    *error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + ec.message();
    if (ec == asio::error::address_in_use || ec == asio::error::access_denied) {
      *error += " (another program holds the port: is cardd running already?)";
    }
    return false;
  }
  impl_->port = impl_->acceptor.local_endpoint().port();
  impl_->context.handler.SetPort(impl_->port);
  impl_->Accept();
  for (auto& loop : impl_->loops) impl_->threads.emplace_back([&loop] { loop->io.run(); });
  return true;
}

uint16_t HttpServer::port() const { return impl_->port; }

void HttpServer::Stop() {
  if (impl_->threads.empty()) return;
  asio::post(impl_->loops.front()->io, [this] {
    boost::system::error_code ignored;
    impl_->acceptor.close(ignored);
    impl_->acceptPause.cancel();
  });
  impl_->context.worker.Stop();
  for (auto& loop : impl_->loops) loop->io.stop();
  for (auto& thread : impl_->threads) thread.join();
  impl_->threads.clear();
}

}  // namespace cardd
