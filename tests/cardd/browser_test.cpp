// A real browser: Debian's Chromium, headless, with a profile folder of its
// own in the build tree and every host name but the test's own resolved to
// nothing, so it never touches the network. The test serves pages on
// loopback ports that the browser is told to treat as public HTTPS web sites
// (public address space, secure context), and the profile already holds the
// user's permission for those pages to reach this machine's loopback services
// (what a user grants at the browser's local-network prompt; this Chromium
// asks the user instead of sending a Private Network Access preflight). What
// stands between each page and the card is then the service.
//
// The pages use the service's JavaScript client (cardd/web/cardd-client.js)
// as a web application would, and post what they got back to their own
// server, where the test waits for it.
#include <signal.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "child_process.h"
#include "scripted_library.h"
#include "service_fixture.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace fs = std::filesystem;
using tcp = asio::ip::tcp;
using carddtest::CardService;
using carddtest::SampleProfile;
using carddtest::ScriptedLibrary;
using namespace std::chrono_literals;

constexpr const char* kChromium = "/usr/bin/chromium";

// A web site on a loopback port: its pages and the client module, and the
// results its pages post to /result.
class Site {
 public:
  Site() : acceptor_(io_, {asio::ip::make_address_v4("127.0.0.1"), 0}) {
    files_["/cardd-client.js"] = carddtest::ReadFile(CARDD_WEB_DIR "/cardd-client.js");
    Accept();
    thread_ = std::thread([this] { io_.run(); });
  }
  ~Site() {
    io_.stop();
    thread_.join();
  }
  uint16_t port() const { return acceptor_.local_endpoint().port(); }

  void SetPage(const std::string& path, std::string html) {
    std::lock_guard<std::mutex> lock(mutex_);
    files_[path] = std::move(html);
  }
  // The first count results, in the order they came; fewer when the time ran out.
  std::vector<std::string> AwaitResults(size_t count, std::chrono::seconds timeout = 60s) {
    std::unique_lock<std::mutex> lock(mutex_);
    posted_.wait_for(lock, timeout, [&] { return results_.size() >= count; });
    return results_;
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
        Answer(*exchange);
        http::async_write(exchange->socket, exchange->response, [exchange](beast::error_code, size_t) {
          beast::error_code ignored;
          exchange->socket.shutdown(tcp::socket::shutdown_both, ignored);
        });
      });
      Accept();
    });
  }

  void Answer(Exchange& exchange) {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string path(exchange.request.target());
    auto& response = exchange.response;
    response = http::response<http::string_body>(http::status::ok, 11);
    if (exchange.request.method() == http::verb::post && path == "/result") {
      results_.push_back(exchange.request.body());
      posted_.notify_all();
    } else if (files_.count(path) != 0) {
      const bool script = path.size() > 3 && path.compare(path.size() - 3, 3, ".js") == 0;
      response.set(http::field::content_type, script ? "text/javascript; charset=utf-8" : "text/html; charset=utf-8");
      response.body() = files_[path];
    } else {
      response.result(http::status::not_found);
    }
    response.keep_alive(false);
    response.prepare_payload();
  }

  std::mutex mutex_;
  std::condition_variable posted_;
  std::map<std::string, std::string> files_;
  std::vector<std::string> results_;
  asio::io_context io_;
  tcp::acceptor acceptor_;
  std::thread thread_;
};

// A page whose module script uses the client on the service at serviceUrl
// and posts "CARD <what the action returned>", or "ERROR <kind> <code>", to
// its own site. The action is the body of an async function given `service`
// and `report`.
std::string ClientPage(const std::string& serviceUrl, const std::string& action,
                       const std::string& options = "") {
  return R"(<!doctype html><meta charset="utf-8"><script type="module">
import { CardService } from "/cardd-client.js";
const report = (text) => fetch("/result", {method: "POST", body: text});
const service = new CardService({url: ")" + serviceUrl + "\"" + options + R"(});
try {
  report("CARD " + await (async () => {)" + action + R"(})());
} catch (e) {
  report("ERROR " + e.kind + " " + (e.code ?? "-"));
}
</script>)";
}

const std::string kReadCard = "return JSON.stringify(await service.readCard({timeoutMs: 20000}));";

// Chromium showing one page until the test is done with it.
class Browser {
 public:
  // publicPages: "host:port" of each site the browser is to treat as a public
  // web site that the user has let reach this machine's loopback services.
  Browser(const std::string& url, const std::vector<std::string>& publicPages) {
    // A profile folder of each test's own: CTest runs the tests side by side.
    const fs::path profile = testsupport::ProgramDirectory().parent_path() /
                             ("chromium-profile-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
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
    log_ = (profile / "chromium.log").string();
    chromium_ = std::make_unique<carddtest::ChildProcess>(
        std::vector<std::string>{
            kChromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--user-data-dir=" + profile.string(),
            "--host-resolver-rules=MAP app.test 127.0.0.1, MAP other.test 127.0.0.1, MAP rebind.test 127.0.0.1, "
            "MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
            "--ip-address-space-overrides=" + overrides, "--unsafely-treat-insecure-origin-as-secure=" + secure, url},
        "/dev/null", log_);
    EXPECT_TRUE(chromium_->started());
  }
  ~Browser() {
    chromium_->Signal(SIGTERM);
    chromium_->Wait(30s);
  }
  std::string Log() const { return carddtest::ReadFile(log_); }

 private:
  std::string log_;
  std::unique_ptr<carddtest::ChildProcess> chromium_;
};

class InBrowser : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fs::exists(kChromium)) << "Debian's chromium is missing: run bash scripts/setup.sh"; }

  // What the page of this site posted, with Chromium's log when it posted nothing.
  static std::string ResultOf(Site& site, const std::string& host, const std::vector<std::string>& pages) {
    Browser browser("http://" + host + "/", pages);
    const auto results = site.AwaitResults(1);
    return results.empty() ? "nothing came; Chromium said:\n" + browser.Log() : results[0];
  }
};

// The pages listen first, so that their origins can be configured; their
// script gets the service's port once the service listens.
TEST_F(InBrowser, OnlyTheConfiguredOriginReadsTheCard) {
  Site appSite, otherSite, rebindSite, deadSite;
  const std::string app = "app.test:" + std::to_string(appSite.port());
  const std::string other = "other.test:" + std::to_string(otherSite.port());
  const std::string rebind = "rebind.test:" + std::to_string(rebindSite.port());
  const std::string dead = "app.test:" + std::to_string(deadSite.port());
  CardService::Options options;
  options.origins = {"http://" + app, "http://" + rebind, "http://" + dead};
  CardService service(SampleProfile("city-card-protected.json"), options);
  const std::string port = std::to_string(service.port());
  appSite.SetPage("/", ClientPage("http://127.0.0.1:" + port, kReadCard));
  otherSite.SetPage("/", ClientPage("http://127.0.0.1:" + port, kReadCard));
  // The rebinding page's origin is even configured: only the Host check
  // stands in its way.
  rebindSite.SetPage("/", ClientPage("http://rebind.test:" + port, kReadCard));
  // Nothing listens on the page server's own port under the service's path.
  deadSite.SetPage("/", ClientPage("http://127.0.0.1:1", kReadCard));
  const std::vector<std::string> pages = {app, other, rebind, dead};

  EXPECT_EQ(ResultOf(appSite, app, pages),
            "CARD {\"card_number\":\"31000000000012345678\",\"holder_name\":\"王小红\","
            "\"identity_number\":\"310101198507214521\",\"identity_type\":\"00\",\"sex\":\"2\","
            "\"contact_card_number\":\"B20451178\"}");
  EXPECT_EQ(ResultOf(otherSite, other, pages), "ERROR origin_not_allowed -");
  EXPECT_FALSE(service.FindLogLine({"origin=http://" + other, "POST /v1/card", "status=403", "code=-"}).empty());
  EXPECT_EQ(ResultOf(rebindSite, rebind, pages), "ERROR origin_not_allowed -");
  EXPECT_FALSE(service.FindLogLine({"origin=http://" + rebind, "POST /v1/card", "status=403", "code=-"}).empty());
  EXPECT_EQ(ResultOf(deadSite, dead, pages), "ERROR not_running -");
  // Only the allowed page's request reached the card.
  int reads = 0;
  for (const std::string& line : service.LogLines()) reads += line.find("code=0") != std::string::npos;
  EXPECT_EQ(reads, 1);
}

// The page reads with no card there (a card error with its code and
// message), then waits for a card; the card is laid on 2 s after the wait began.
TEST_F(InBrowser, CardLaidOnWhileThePageWaitsIsRead) {
  Site site;
  const std::string app = "app.test:" + std::to_string(site.port());
  const common::CardCalls counted = ScriptedLibrary::Calls();
  CardService::Options options;
  options.origins = {"http://" + app};
  options.calls = &counted;
  CardService service(SampleProfile("empty-field.json"), options);
  ScriptedLibrary library;
  library.PassOnTo(service.libraryCalls());
  library.Open();
  site.SetPage("/", ClientPage("http://127.0.0.1:" + std::to_string(service.port()),
                               "await service.readCard().catch((e) => report(`FIRST ${e.kind} ${e.code} ${e.message}`));"
                               "return JSON.stringify(await service.waitForCard({waitMs: 30000}));"));

  Browser browser("http://" + app + "/", {app});
  ASSERT_TRUE(library.AwaitReads(2, 60s)) << browser.Log();  // the first read, then the page waits
  EXPECT_EQ(site.AwaitResults(1), std::vector<std::string>{"FIRST card -200006 寻卡错误，错误码：-200006"});
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(site.AwaitResults(2, 0s).size(), 1u);
  service.UseProfile(SampleProfile("city-card-open.json"));
  const auto results = site.AwaitResults(2);
  ASSERT_EQ(results.size(), 2u) << browser.Log();
  EXPECT_EQ(results[1],
            "CARD {\"card_number\":\"31000000000087654321\",\"holder_name\":\"李明\","
            "\"identity_number\":\"310104197603150037\",\"identity_type\":\"00\",\"sex\":\"1\","
            "\"contact_card_number\":\"A10387265\"}");
}

// Two pages read at once from a slow card (2.4 s a read): one reads first,
// the other hears "busy" (after busy_wait_ms, 0.5 s), waits as Retry-After
// says, tries again and reads too. The second page's first request must come
// while the first read has more than 0.5 s to go: the frames load together.
// A third page that will not retry asks a second later, and hears "busy".
TEST_F(InBrowser, SlowCardMakesTheSecondPageRetryAndSucceed) {
  testsupport::ScratchDirectory profiles;
  std::ifstream sample(SampleProfile("city-card-open.json"), std::ios::binary);
  std::string slow((std::istreambuf_iterator<char>(sample)), {});
  slow.insert(slow.rfind('}'), R"(, "faults": {"card_answer_ms": 800})");
  profiles.WriteLocal("slow.json", slow);

  Site site;
  const std::string app = "app.test:" + std::to_string(site.port());
  CardService::Options options;
  options.origins = {"http://" + app};
  options.busyWait = 500ms;
  CardService service((profiles.path() / "slow.json").string(), options);
  const std::string read =
      "let busy = 0; const card = await service.readCard({timeoutMs: 30000, onBusy: () => ++busy});"
      "return busy + ' ' + card.holder_name;";
  const std::string serviceUrl = "http://127.0.0.1:" + std::to_string(service.port());
  site.SetPage("/", R"(<!doctype html><iframe src="/reader"></iframe><iframe src="/reader"></iframe>
<iframe src="/impatient"></iframe>)");
  site.SetPage("/reader", ClientPage(serviceUrl, read));
  site.SetPage("/impatient", ClientPage(serviceUrl, "await new Promise((r) => setTimeout(r, 1000));" + read,
                                        ", busyRetries: 0"));

  Browser browser("http://" + app + "/", {app});
  auto results = site.AwaitResults(3, 90s);
  ASSERT_EQ(results.size(), 3u) << browser.Log();
  std::sort(results.begin(), results.end());
  EXPECT_EQ(results[0], "CARD 0 李明");
  EXPECT_NE(results[1].find(" 李明"), std::string::npos) << results[1];
  EXPECT_NE(results[1], "CARD 0 李明");  // it retried
  EXPECT_EQ(results[2], "ERROR busy -");
  EXPECT_FALSE(service.FindLogLine({"POST /v1/card", "status=503"}).empty());
}

}  // namespace
