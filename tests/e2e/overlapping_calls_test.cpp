// Several threads call the card library at once through the real chain (card
// library, reader driver, device stand-in, simulator). The libraries let one
// call in at a time, so every read gives the card's exact line, every reader
// the driver opened is closed again, and a read alone afterwards succeeds.
// The tsan preset runs this program under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "environment.h"
#include "test_support.h"

namespace {

using ReadCardInfoFn = int32_t(CARD_CALL*)(char*);
using GetQrInfoFn = int32_t(CARD_CALL*)(int32_t, char*);
using DevOpenFn = int32_t(CARD_CALL*)(int32_t, int32_t);
using DevCloseFn = int32_t(CARD_CALL*)(int32_t);

// The sample card's line, in GBK.
const char kLine[] =
    "31000000000087654321|\xC0\xEE\xC3\xF7|310104197603150037|00|1|A10387265|";
const char kQrText[] = "CITYCARD:PAY:3100000087654321";

constexpr int kReaders = 4;
constexpr int kReadsEach = 50;
constexpr int kQrReads = 40;
constexpr int kDevicePort = 100;  // the configuration's default port 101, less one
constexpr int kMostHandles = 16;

class OverlappingCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.WriteLocal("CardReader_QK.INI",
                        "[dllname_config]\ndllname=" + testsupport::LibraryFileName("readerdrv") + "\n");
    profile_ = std::make_unique<testsupport::ScopedEnvironment>(
        "CARD_SIM_PROFILE", (testsupport::ProgramDirectory() / "profiles" / "city-card-open.json").string());
    card_ = std::make_unique<testsupport::LoadedLibrary>(testsupport::LibraryFileName("cardapp"));
    ASSERT_TRUE(card_->loaded());
    read_ = card_->Get<ReadCardInfoFn>("CardReadCardInfo");
    qr_ = card_->Get<GetQrInfoFn>("CardGetQrInfo");
    // The stand-in the driver uses: the same loaded library.
    device_ = std::make_unique<testsupport::LoadedLibrary>(testsupport::LibraryFileName("mt_32"));
    open_ = device_->Get<DevOpenFn>("dev_open");
    close_ = device_->Get<DevCloseFn>("dev_close");
    ASSERT_TRUE(device_->loaded());
    ASSERT_NE(read_, nullptr);
    ASSERT_NE(qr_, nullptr);
    ASSERT_NE(open_, nullptr);
    ASSERT_NE(close_, nullptr);
  }

  // How many readers the stand-in can still open: every one the driver
  // opened and did not close takes one of its slots.
  int FreeReaderSlots() {
    std::vector<int32_t> handles;
    for (int i = 0; i < kMostHandles; ++i) {
      const int32_t h = open_(kDevicePort, 115200);
      if (h <= 0) break;
      handles.push_back(h);
    }
    for (int32_t h : handles) close_(h);
    return static_cast<int>(handles.size());
  }

  std::string ReadOnce(int32_t* result) {
    char info[500];
    std::memset(info, '#', sizeof info);
    *result = read_(info);
    return *result == 0 ? std::string(info) : std::string();
  }

  testsupport::ScratchDirectory scratch_;
  std::unique_ptr<testsupport::ScopedEnvironment> profile_;
  std::unique_ptr<testsupport::LoadedLibrary> card_;
  std::unique_ptr<testsupport::LoadedLibrary> device_;
  ReadCardInfoFn read_ = nullptr;
  GetQrInfoFn qr_ = nullptr;
  DevOpenFn open_ = nullptr;
  DevCloseFn close_ = nullptr;
};

TEST_F(OverlappingCalls, EveryReadGivesTheLineAndEveryReaderIsClosed) {
  const int freeBefore = FreeReaderSlots();
  ASSERT_GT(freeBefore, 0);

  std::atomic<int> goodLines{0};
  std::atomic<int> goodCodes{0};
  std::vector<std::string> wrong[kReaders + 1];
  std::atomic<bool> start{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kReaders; ++t) {
    threads.emplace_back([&, t] {
      while (!start) std::this_thread::yield();
      for (int i = 0; i < kReadsEach; ++i) {
        int32_t result = 0;
        const std::string line = ReadOnce(&result);
        if (result == 0 && line == kLine) {
          ++goodLines;
        } else {
          wrong[t].push_back(std::to_string(result) + " " + line);
        }
      }
    });
  }
  // QR reads through the same libraries open and close the reader per call.
  threads.emplace_back([&] {
    while (!start) std::this_thread::yield();
    for (int i = 0; i < kQrReads; ++i) {
      char text[500] = {};
      const int32_t result = qr_(20, text);
      if (result == 0 && std::strcmp(text, kQrText) == 0) {
        ++goodCodes;
      } else {
        wrong[kReaders].push_back("QR " + std::to_string(result) + " " + text);
      }
    }
  });
  start = true;
  for (std::thread& t : threads) t.join();

  for (const auto& list : wrong)
    for (const std::string& w : list) ADD_FAILURE() << "wrong result: " << w;
  EXPECT_EQ(goodLines, kReaders * kReadsEach);
  EXPECT_EQ(goodCodes, kQrReads);
  EXPECT_EQ(FreeReaderSlots(), freeBefore) << "readers opened and never closed";
  int32_t result = 0;
  EXPECT_EQ(ReadOnce(&result), kLine) << "a read alone afterwards, result " << result;
}

}  // namespace
