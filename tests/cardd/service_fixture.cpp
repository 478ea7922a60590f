#include "service_fixture.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <boost/asio.hpp>

namespace carddtest {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// Changes ASCII letters only, so the result does not depend on the locale.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

}  // namespace

HttpReply ParseReply(const std::string& raw) {
  HttpReply reply;
  const size_t headEnd = raw.find("\r\n\r\n");
  // Status stays 0 until the whole head is in, which is how Exchange knows to read on.
  if (raw.rfind("HTTP/1.1 ", 0) != 0 || headEnd == std::string::npos) return reply;
  // The prefix is nine characters long, so the three status digits start at 9.
  reply.status = std::stoi(raw.substr(9, 3));
  size_t line = raw.find("\r\n") + 2;
  while (line < headEnd) {
    // The last field ends where the blank line's four bytes begin, so an end is found for it too;
    // line then lands at headEnd + 2 and the loop stops.
    const size_t end = raw.find("\r\n", line);
    const std::string field = raw.substr(line, end - line);
    const size_t colon = field.find(':');
    if (colon != std::string::npos) {
      reply.headers[Lower(field.substr(0, colon))] = field.substr(field.find_first_not_of(' ', colon + 1));
    }
    line = end + 2;
  }
  size_t length = raw.size() - headEnd - 4;
  // Bytes past the stated length are cut off. Fewer than stated leave the body short, and by that
  // Exchange sees that more is to come.
  if (reply.has("content-length")) length = std::min(length, static_cast<size_t>(std::stoul(reply.headers["content-length"])));
  reply.body = raw.substr(headEnd + 4, length);
  return reply;
}

HttpReply Exchange(uint16_t port, const std::string& bytes, std::chrono::milliseconds timeout) {
  asio::io_context io;
  tcp::socket socket(io);
  boost::system::error_code ec;
  socket.connect(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), port), ec);
  if (ec) return {};
  std::string raw;
  std::array<char, 4096> chunk{};
  std::function<void()> readMore = [&] {
    socket.async_read_some(asio::buffer(chunk), [&](boost::system::error_code error, size_t n) {
      raw.append(chunk.data(), n);
      // One answer is enough once it is whole; a server that keeps the
      // connection open for the next request is not waited for.
      const HttpReply parsed = ParseReply(raw);
      // A 204 ends with its head.
      const bool whole = parsed.status == 204 || (parsed.status != 0 && parsed.has("content-length") &&
                                                  parsed.body.size() == std::stoul(parsed.headers.at("content-length")));
      if (!error && !whole) readMore();
      // Ends run_for at once, even if the write is still under way.
      if (whole) io.stop();
    });
  };
  // Write and read run side by side, so an answer sent before the server has taken all the bytes
  // is still received.
  asio::async_write(socket, asio::buffer(bytes), [](boost::system::error_code, size_t) {});
  readMore();
  io.run_for(timeout);
  return ParseReply(raw);
}

std::string Request(const std::string& method, const std::string& path, uint16_t port, const std::string& origin,
                    const std::string& body, const std::string& host) {
  std::string request = method + " " + path + " HTTP/1.1\r\nHost: " +
                        (host.empty() ? "127.0.0.1:" + std::to_string(port) : host) + "\r\n";
  if (!origin.empty()) request += "Origin: " + origin + "\r\n";
  // A POST states its length even when the body is empty, as Content-Length: 0.
  if (!body.empty() || method == "POST") {
    request += "Content-Type: text/plain;charset=UTF-8\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  }
  return request + "\r\n" + body;
}

std::string SampleProfile(const std::string& name) {
  return (testsupport::ProgramDirectory() / "profiles" / name).string();
}

void WriteReaderConfiguration(const std::filesystem::path& folder, const std::string& profilePath) {
  const std::filesystem::path aside = folder / "CardReader_QK.INI.new";
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // renamed.
  std::ofstream(aside, std::ios::binary) << "[dllname_config]\ndllname=" << testsupport::LibraryFileName("readerdrv")
                                         << "\n[reader_config]\npsamid=0\nsipsamid=0\n[device_config]\nprofile="
                                         << profilePath << "\n";
  // Windows refuses to replace a file while a reader has it open (the card
  // worker, reading the configuration): the rename waits for it to close.
  std::error_code failed;
  // 200 tries, 5 ms apart, give the other side about a second to close the file.
  for (int attempt = 0; attempt < 200; ++attempt) {
    std::filesystem::rename(aside, folder / "CardReader_QK.INI", failed);
    if (!failed) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ADD_FAILURE() << "cannot put " << aside << " in place: " << failed.message();
}

CardService::CardService(const std::string& profilePath, const Options& options) {
  UseProfile(profilePath);
  library_ = std::make_unique<common::CardLibrary>();
  EXPECT_TRUE(library_->loaded());
  const common::CardCalls& calls = options.calls != nullptr ? *options.calls : library_->calls();
  answers_ = std::make_unique<cardd::CardAnswers>(calls);
  worker_ = std::make_unique<cardd::CardWorker>(calls, options.workerLimits);
  cardd::RequestHandler::Settings settings;
  settings.busyWait = options.busyWait;
  handler_ = std::make_unique<cardd::RequestHandler>(*answers_, cardd::OriginAllowlist(options.origins), 0, settings);
  log_ = std::make_unique<cardd::RequestLog>(
      [this, gate = options.beforeLogLine](const std::string& line) {
        if (gate) gate();
        std::lock_guard<std::mutex> lock(logMutex_);
        logLines_.push_back(line);
      },
      options.logQueue);
  server_ = std::make_unique<cardd::HttpServer>(*handler_, *worker_, *log_, options.limits);
  std::string error;
  EXPECT_TRUE(server_->Start(0, &error)) << error;
}

CardService::~CardService() {
  // The server goes first so that no request reaches a stopping worker; the worker goes before the
  // library because a running read may still be inside the library's code.
  server_.reset();
  worker_.reset();
  library_.reset();
}

std::vector<std::string> CardService::LogLines() const {
  // Hands out a copy, so the caller can go through it while the service keeps logging.
  std::lock_guard<std::mutex> lock(logMutex_);
  return logLines_;
}

}  // namespace carddtest

namespace carddtest {

std::string CardService::FindLogLine(const std::vector<std::string>& texts) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Looks at least once and gives up after 5 s with an empty string. The texts must all stand in
  // the same line, in whatever order.
  do {
    for (const std::string& line : LogLines()) {
      bool all = true;
      for (const std::string& text : texts) all = all && line.find(text) != std::string::npos;
      if (all) return line;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (std::chrono::steady_clock::now() < deadline);
  return "";
}

}  // namespace carddtest
