/*
 * Sends one GET to a port on the loopback address and returns what came back within a fixed time.
 * Connect, write and read form a chain of asynchronous steps, each started by the handler of the
 * one before, and all run on the calling thread inside run_for. An error simply ends the chain.
 * Whatever was received by then is parsed, so failures show in the fields of the answer.
 */
#include "service_probe.h"

#include <array>
#include <boost/asio.hpp>
#include <chrono>
#include <cstdlib>
#include <functional>

namespace cardread::diagnosis {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

// Long enough for a service busy with a read, short enough for a person waiting.
constexpr auto kProbeTime = std::chrono::seconds(3);
// Tested after each chunk is added, so the text can pass this limit by less than one chunk of 4096
// bytes.
constexpr size_t kLongestAnswer = 64 * 1024;

}  // namespace

ProbeAnswer GetFromLoopback(uint16_t port, const std::string& target) {
  ProbeAnswer answer;
  asio::io_context io;
  tcp::socket socket(io);
  const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                              "\r\nConnection: close\r\n\r\n";
  std::string received;
  std::array<char, 4096> chunk;
  // A std::function so that the lambda can call itself by name. The handlers hold references to
  // these locals, which works because they run only within run_for below.
  std::function<void()> readMore = [&] {
    socket.async_read_some(asio::buffer(chunk), [&](const boost::system::error_code& error, size_t n) {
      received.append(chunk.data(), n);
      // The request asks for the connection to be closed, so the end of the answer arrives as an
      // error here and ends the reading normally.
      if (!error && received.size() < kLongestAnswer) readMore();
    });
  };
  socket.async_connect(tcp::endpoint(asio::ip::address_v4::loopback(), port),
                       [&](const boost::system::error_code& error) {
                         if (error) return;
                         answer.connected = true;
                         asio::async_write(socket, asio::buffer(request),
                                           [&](const boost::system::error_code& e, size_t) {
                                             if (!e) readMore();
                                           });
                       });
  // Returns as soon as no step is pending, or when the time is over.
  io.run_for(kProbeTime);
  boost::system::error_code ignored;
  socket.close(ignored);
  // "HTTP/1.1 200 OK\r\n...\r\n\r\nbody"
  if (received.rfind("HTTP/1.", 0) == 0 && received.size() > 12) {
    // Position 9 follows "HTTP/1.1 ", so "HTTP/1.1 200 OK" gives 200; atoi stops at the space.
    answer.status = std::atoi(received.c_str() + 9);
    const size_t head = received.find("\r\n\r\n");
    // Without the blank line that ends the headers, the body stays empty and only the status is
    // set.
    if (head != std::string::npos) answer.body = received.substr(head + 4);
  }
  return answer;
}

}  // namespace cardread::diagnosis
