// cardd.exe as the system's service manager runs it: registered with
// "cardd.exe --service", started, serving, stopped within its wait hint, its
// log in ProgramData\CitizenCard\cardd.log; a configuration it cannot use
// stops it with its own exit code and a log line, not a crash loop. Each test
// registers a service of its own name and deletes it again.
#include <winsock2.h>
#include <windows.h>

#include <array>
#include <boost/asio.hpp>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "service.h"
#include "service_fixture.h"
#include "sockets.h"
#include "test_support.h"

namespace {

using namespace std::chrono_literals;

std::string LogPath() { return plat::ServiceDataFolder("CitizenCard") + "\\cardd.log"; }

// What the log file gained after `from` bytes (all of it once it was rotated).
std::string LogSince(uint64_t from) {
  std::ifstream in(LogPath(), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return from <= text.size() ? text.substr(from) : text;
}

uint64_t LogSize() {
  std::error_code ec;
  const auto size = std::filesystem::file_size(LogPath(), ec);
  return ec ? 0 : size;
}

// A service registered for one test, deleted at its end.
class RegisteredService {
 public:
  RegisteredService() : name_("CitizenCardServiceTest" + std::to_string(GetCurrentProcessId())) {
    manager_ = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    EXPECT_NE(manager_, nullptr) << "OpenSCManager: " << GetLastError();
    const std::string image = "\"" + (testsupport::ProgramDirectory() / "cardd.exe").string() + "\" --service";
    service_ = CreateServiceA(manager_, name_.c_str(), name_.c_str(), SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                              SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, image.c_str(), nullptr, nullptr, nullptr,
                              nullptr, nullptr);
    EXPECT_NE(service_, nullptr) << "CreateService: " << GetLastError();
  }
  ~RegisteredService() {
    if (service_ != nullptr) {
      SERVICE_STATUS status{};
      if (QueryServiceStatus(service_, &status) && status.dwCurrentState != SERVICE_STOPPED) Stop();
      DeleteService(service_);
      CloseServiceHandle(service_);
    }
    if (manager_ != nullptr) CloseServiceHandle(manager_);
  }

  bool Start() { return StartServiceA(service_, 0, nullptr) != 0; }
  void Stop() {
    SERVICE_STATUS status{};
    ControlService(service_, SERVICE_CONTROL_STOP, &status);
  }
  // Polls until the state is reached, or the service has stopped on its
  // own (a start that failed), however slow the machine (emulated Wine is
  // slow to start a process).
  SERVICE_STATUS AwaitState(DWORD state) {
    SERVICE_STATUS status{};
    while (QueryServiceStatus(service_, &status) && status.dwCurrentState != state &&
           status.dwCurrentState != SERVICE_STOPPED)
      Sleep(50);
    return status;
  }

 private:
  std::string name_;
  SC_HANDLE manager_ = nullptr;
  SC_HANDLE service_ = nullptr;
};

std::string Configuration(const std::string& driver, const std::string& port) {
  return "[dllname_config]\r\ndllname=" + driver + "\r\n[cardd_config]\r\nport=" + port + "\r\n";
}

TEST(WindowsService, ServesUntilStoppedThenRestartsAtOnceOnItsPort) {
  testsupport::ScratchDirectory scratch;
  // Started in system32, the service reads the Windows directory's copy.
  scratch.WriteWindows("CardReader_QK.INI", Configuration("readerdrv.dll", "0"));
  RegisteredService service;
  uint64_t logged = LogSize();
  ASSERT_TRUE(service.Start()) << GetLastError();
  ASSERT_EQ(service.AwaitState(SERVICE_RUNNING).dwCurrentState, static_cast<DWORD>(SERVICE_RUNNING));
  std::smatch found;
  std::string text = LogSince(logged);
  ASSERT_TRUE(std::regex_search(text, found, std::regex("listening on http://127\\.0\\.0\\.1:([0-9]+)"))) << text;
  const auto port = static_cast<uint16_t>(std::stoi(found[1]));
  EXPECT_EQ(carddtest::Exchange(port, carddtest::Request("GET", "/v1/health", port)).status, 200);
  // A kept-alive connection that the service closes first as it stops: its
  // end of it waits out the closing time on the service's port.
  boost::asio::io_context io;
  boost::asio::ip::tcp::socket kept(io);
  kept.connect({boost::asio::ip::make_address_v4("127.0.0.1"), port});
  boost::asio::write(kept, boost::asio::buffer(carddtest::Request("GET", "/v1/health", port)));
  std::array<char, 512> answer{};
  EXPECT_GT(kept.read_some(boost::asio::buffer(answer)), 0u);

  service.Stop();
  SERVICE_STATUS stopped = service.AwaitState(SERVICE_STOPPED);
  EXPECT_EQ(stopped.dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED));
  EXPECT_EQ(stopped.dwWin32ExitCode, static_cast<DWORD>(NO_ERROR));
  text = LogSince(logged);
  EXPECT_NE(text.find("GET /v1/health status=200"), std::string::npos) << text;
  EXPECT_NE(text.find("cardd stopped\r\n"), std::string::npos) << text;
  boost::system::error_code ended;
  kept.read_some(boost::asio::buffer(answer), ended);
  EXPECT_EQ(ended, boost::asio::error::eof);
  kept.close();

  // The port is the service's again at once.
  scratch.WriteWindows("CardReader_QK.INI", Configuration("readerdrv.dll", std::to_string(port)));
  logged = LogSize();
  ASSERT_TRUE(service.Start()) << GetLastError();
  EXPECT_EQ(service.AwaitState(SERVICE_RUNNING).dwCurrentState, static_cast<DWORD>(SERVICE_RUNNING))
      << LogSince(logged);
  EXPECT_EQ(carddtest::Exchange(port, carddtest::Request("GET", "/v1/health", port)).status, 200);
  service.Stop();
  EXPECT_EQ(service.AwaitState(SERVICE_STOPPED).dwWin32ExitCode, static_cast<DWORD>(NO_ERROR));
}

TEST(WindowsService, UnusableSettingStopsItWithItsExitCodeAndTheCauseLogged) {
  // A port held by another program: the service's bind must fail.
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor other(io, {boost::asio::ip::make_address_v4("127.0.0.1"), 0});
  const std::string heldPort = std::to_string(other.local_endpoint().port());
  struct Case {
    std::string configuration;
    DWORD exitCode;
    std::string logged;
  };
  const Case cases[] = {
      {Configuration("readerdrv.dll", "abc"), 1, "cardd_config.port"},
      {Configuration("no_such_driver.dll", "0"), 3, "names the driver 'no_such_driver.dll'"},
      {Configuration("readerdrv.dll", heldPort), 4, "is cardd running already?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    testsupport::ScratchDirectory scratch;
    scratch.WriteWindows("CardReader_QK.INI", c.configuration);
    RegisteredService service;
    const uint64_t logged = LogSize();
    ASSERT_TRUE(service.Start()) << GetLastError();
    const SERVICE_STATUS stopped = service.AwaitState(SERVICE_STOPPED);
    EXPECT_EQ(stopped.dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED));
    EXPECT_EQ(stopped.dwWin32ExitCode, static_cast<DWORD>(ERROR_SERVICE_SPECIFIC_ERROR));
    EXPECT_EQ(stopped.dwServiceSpecificExitCode, c.exitCode);
    const std::string text = LogSince(logged);
    EXPECT_NE(text.find(c.logged), std::string::npos) << text;
  }
}

TEST(WindowsService, ListeningSocketHoldsItsAddressExclusively) {
  ASSERT_TRUE(plat::StartSockets());
  const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  ASSERT_NE(listener, INVALID_SOCKET);
  EXPECT_TRUE(plat::HoldListeningAddress(static_cast<std::uintptr_t>(listener)));
  BOOL exclusive = FALSE;
  int size = sizeof exclusive;
  ASSERT_EQ(getsockopt(listener, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<char*>(&exclusive), &size), 0);
  EXPECT_TRUE(exclusive);

  // Another program's SO_REUSEADDR does not get the port.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  int length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  const SOCKET intruder = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  const BOOL reuse = TRUE;
  setsockopt(intruder, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&reuse), sizeof reuse);
  EXPECT_NE(bind(intruder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(WSAGetLastError(), WSAEACCES);  // as Windows refuses SO_REUSEADDR past an exclusive socket
  closesocket(intruder);
  closesocket(listener);
}

TEST(WindowsService, WithoutAServiceManagerItSaysHowToRunIt) {
  std::string error;
  EXPECT_FALSE(plat::RunAsService("CitizenCardService", [] { return 0; }, &error));
  EXPECT_NE(error.find("cardd [--config FILE]"), std::string::npos) << error;
}

}  // namespace
