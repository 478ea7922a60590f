// A real browser: Debian's Chromium, headless, with a profile folder of its
// own in the build tree and every host name but the test's own resolved to
// nothing, so it never touches the network. The test serves three pages on
// loopback ports that the browser is told to treat as public HTTPS web sites
// (public address space, secure context), and the profile already holds the
// user's permission for those pages to reach this machine's loopback services
// (what a user grants at the browser's local-network prompt; this Chromium
// asks the user instead of sending a Private Network Access preflight). What
// stands between each page and the card is then the service:
//   app.test     a configured origin: reads the card
//   other.test   another origin: gets nothing
//   rebind.test  a configured origin whose page calls its own name, re-pointed
//                at 127.0.0.1 (DNS rebinding): the Host check refuses it
#include <filesystem>
#include <mutex>
#include <fstream>
#include <thread>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "child_process.h"
#include "service_fixture.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace fs = std::filesystem;
using tcp = asio::ip::tcp;
using carddtest::CardService;
using namespace std::chrono_literals;

constexpr const char* kChromium = "/usr/bin/chromium";

// Serves one page at "/" to every client, one request per connection.
class PageServer {
 public:
  PageServer() : acceptor_(io_, {asio::ip::make_address_v4("127.0.0.1"), 0}) {
    Accept();
    thread_ = std::thread([this] { io_.run(); });
  }
  ~PageServer() {
    io_.stop();
    thread_.join();
  }
  uint16_t port() const { return acceptor_.local_endpoint().port(); }
  void SetPage(std::string html) {
    std::lock_guard<std::mutex> lock(mutex_);
    html_ = std::move(html);
  }

 private:
  struct Exchange {
    explicit Exchange(tcp::socket s) : socket(std::move(s)) {}
    tcp::socket socket;
    beast::flat_buffer buffer;
    http::request<http::string_body> request;
    http::response<http::string_body> response;
  };

  void Accept() {
    acceptor_.async_accept([this](beast::error_code ec, tcp::socket socket) {
      if (ec) return;
      auto exchange = std::make_shared<Exchange>(std::move(socket));
      http::async_read(exchange->socket, exchange->buffer, exchange->request, [this, exchange](beast::error_code ec, size_t) {
        if (ec) return;
        const bool page = exchange->request.target() == "/";
        exchange->response = http::response<http::string_body>(page ? http::status::ok : http::status::not_found, 11);
        exchange->response.set(http::field::content_type, "text/html; charset=utf-8");
        {
          std::lock_guard<std::mutex> lock(mutex_);
          exchange->response.body() = page ? html_ : "";
        }
        exchange->response.keep_alive(false);
        exchange->response.prepare_payload();
        http::async_write(exchange->socket, exchange->response, [exchange](beast::error_code, size_t) {
          beast::error_code ignored;
          exchange->socket.shutdown(tcp::socket::shutdown_both, ignored);
        });
      });
      Accept();
    });
  }

  std::mutex mutex_;
  std::string html_;
  asio::io_context io_;
  tcp::acceptor acceptor_;
  std::thread thread_;
};

// The page a web application would carry: one fetch, the answer or the
// failure written into the page, which the browser then prints.
std::string ReadingPage(const std::string& serviceUrl) {
  return R"(<!doctype html><meta charset="utf-8"><pre id="result">pending</pre><script>
fetch(")" + serviceUrl + R"(/v1/card", {method: "POST"})
  .then(r => r.json().then(card => { result.textContent = "STATUS " + r.status + " " + JSON.stringify(card); }))
  .catch(e => { result.textContent = "BLOCKED " + e.name; });
</script>)";
}

class Browser : public ::testing::Test {
 protected:
  // Opens the page in a fresh profile and returns the text of #result.
  std::string Open(const std::string& url, const std::vector<std::string>& publicPages) {
    const fs::path profile = testsupport::ProgramDirectory().parent_path() / "chromium-profile";
    fs::remove_all(profile);
    fs::create_directories(profile / "Default");
    std::string permissions;
    std::string overrides;
    std::string secure;
    for (const std::string& page : publicPages) {
      permissions += (permissions.empty() ? "" : ",") + std::string("\"http://") + page + ",*\":{\"setting\":1}";
      overrides += (overrides.empty() ? "" : ",") + std::string("127.0.0.1:") + page.substr(page.find(':') + 1) + "=public";
      secure += (secure.empty() ? "" : ",") + std::string("http://") + page;
    }
    std::ofstream(profile / "Default" / "Preferences")
        << R"({"profile":{"content_settings":{"exceptions":{"loopback_network":{)" << permissions << "}}}}}";

    const std::string out = (profile / "dom.html").string();
    const std::string err = (profile / "chromium.log").string();
    carddtest::ChildProcess chromium(
        {kChromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--user-data-dir=" + profile.string(),
         "--host-resolver-rules=MAP app.test 127.0.0.1, MAP other.test 127.0.0.1, MAP rebind.test 127.0.0.1, "
         "MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
         "--ip-address-space-overrides=" + overrides, "--unsafely-treat-insecure-origin-as-secure=" + secure, "--virtual-time-budget=20000", "--dump-dom", url},
        out, err);
    EXPECT_TRUE(chromium.started());
    EXPECT_EQ(chromium.Wait(120s), 0) << carddtest::ReadFile(err);
    const std::string dom = carddtest::ReadFile(out);
    const size_t start = dom.find("<pre id=\"result\">");
    if (start == std::string::npos) return "no page: " + dom.substr(0, 200);
    const size_t text = start + std::string("<pre id=\"result\">").size();
    return dom.substr(text, dom.find("</pre>", text) - text);
  }
};

TEST_F(Browser, OnlyTheConfiguredOriginReadsTheCard) {
  ASSERT_TRUE(fs::exists(kChromium)) << "Debian's chromium is missing: run bash scripts/setup.sh";
  // The pages listen first, so that their origins can be configured; their
  // script gets the service's port once the service listens.
  PageServer appPage, otherPage, rebindPage;
  const std::string app = "app.test:" + std::to_string(appPage.port());
  const std::string other = "other.test:" + std::to_string(otherPage.port());
  const std::string rebind = "rebind.test:" + std::to_string(rebindPage.port());
  CardService::Options options;
  options.origins = {"http://" + app, "http://" + rebind};
  CardService service(carddtest::SampleProfile("city-card-protected.json"), options);
  const std::string port = std::to_string(service.port());
  appPage.SetPage(ReadingPage("http://127.0.0.1:" + port));
  otherPage.SetPage(ReadingPage("http://127.0.0.1:" + port));
  rebindPage.SetPage(ReadingPage("http://rebind.test:" + port));
  const std::vector<std::string> pages = {app, other, rebind};

  const std::string read = Open("http://" + app + "/", pages);
  EXPECT_EQ(read,
            "STATUS 200 {\"code\":0,\"card_number\":\"31000000000012345678\",\"holder_name\":\"王小红\","
            "\"identity_number\":\"310101198507214521\",\"identity_type\":\"00\",\"sex\":\"2\","
            "\"contact_card_number\":\"B20451178\"}");

  EXPECT_EQ(Open("http://" + other + "/", pages), "BLOCKED TypeError");
  EXPECT_FALSE(service.FindLogLine({"origin=http://" + other, "POST /v1/card", "status=403", "code=-"}).empty());

  // The rebinding page's origin is even configured: only the Host check
  // stands in its way.
  EXPECT_EQ(Open("http://" + rebind + "/", pages), "BLOCKED TypeError");
  EXPECT_FALSE(service.FindLogLine({"origin=http://" + rebind, "POST /v1/card", "status=403", "code=-"}).empty());
  // Only the allowed page's request reached the card.
  int reads = 0;
  for (const std::string& line : service.LogLines()) reads += line.find("code=0") != std::string::npos;
  EXPECT_EQ(reads, 1);
}

}  // namespace
