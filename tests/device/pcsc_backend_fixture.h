// The pcsc backend over the scripted PC/SC (fake_pcsc.h): two readers, a
// contactless card that echoes each command's INS and a T=0 module, and the
// steps of a read as the driver makes them.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "device_contract.h"
#include "fake_pcsc.h"
#include "pcsc_backend.h"
#include "test_support.h"

namespace pcsctest {

using device::pcsc::PcscBackend;
using device::pcsc::PcscSettings;
using fakepcsc::Bytes;
using fakepcsc::FakePcsc;
using fakepcsc::FakeReader;
namespace status = devops::status;
namespace pc = plat::pcsc;

inline Bytes Hex(const char* text) { return testsupport::HexBytes(text); }

inline const Bytes kContactlessAtr = Hex("3B 8C 80 01 86 98 07 01 31 00 ED 78 24 5D ED A6 5A");
inline const Bytes kSamAtr = Hex("3B 6C 00 02 53 53 43 33 A3 3A DC A0 88 36 46 8D");

// A card that gives its UID and answers 90 00 with the command's INS echoed.
inline Bytes EchoCard(const Bytes& command) {
  if (command == Hex("FF CA 00 00 00")) return Hex("18 89 9F A2 90 00");
  return Bytes{command[1], 0x90, 0x00};
}

inline PcscSettings Settings(const char* card = "", const char* slot0 = "", uint32_t timeoutMs = 0) {
  PcscSettings s;
  std::snprintf(s.cardReader.data(), s.cardReader.size(), "%s", card);
  std::snprintf(s.slotReaders[0].data(), s.slotReaders[0].size(), "%s", slot0);
  std::snprintf(s.origin.data(), s.origin.size(), "%s", ".\\CardReader_QK.INI");
  s.timeoutMs = timeoutMs;
  return s;
}

using Clock = std::chrono::steady_clock;
constexpr uint32_t kBoundMs = 300;
constexpr auto kBound = std::chrono::milliseconds(kBoundMs);

constexpr const char* kCardReader = "Desk reader PICC 0";
constexpr const char* kModuleReader = "Desk reader SAM 1";

class PcscBackendTest : public ::testing::Test {
 protected:
  PcscBackendTest() {
    FakeReader card;
    card.name = kCardReader;
    card.atr = kContactlessAtr;
    card.card = EchoCard;
    FakeReader sam;
    sam.name = kModuleReader;
    sam.atr = kSamAtr;
    sam.protocol = pc::kProtocolT0;
    sam.card = [](const Bytes& c) { return Bytes{c[1], 0x90, 0x00}; };
    fake_.readers = {card, sam};
  }

  std::unique_ptr<PcscBackend> Backend(const PcscSettings& settings = Settings()) {
    return std::make_unique<PcscBackend>(fake_, settings);
  }

  int32_t Activate(PcscBackend& b, int32_t h, Bytes* atr = nullptr, Bytes* serial = nullptr) {
    uint8_t s[10];
    uint8_t a[255];
    uint8_t n = 0;
    int32_t result = b.RfActivate(h, 1, s, a, &n);
    if (atr != nullptr) *atr = Bytes(a, a + n);
    if (serial != nullptr) *serial = Bytes(s, s + 10);
    return result;
  }

  // Sends a command to the card (slot -1) or a module; the answer, or the
  // status on failure.
  int32_t Send(PcscBackend& b, int32_t h, int slot, const Bytes& command, Bytes* answer) {
    uint8_t response[300];
    std::memset(response, 0xEE, sizeof response);
    uint16_t n = 0xFFFF;
    int32_t length = static_cast<int32_t>(command.size());
    int32_t result = slot < 0 ? b.RfTransceive(h, command.data(), length, response, &n)
                              : b.SamTransceive(h, slot, command.data(), length, response, &n);
    answer->assign(response, response + (n <= 258 ? n : 0));
    if (result != status::kOk) {
      EXPECT_EQ(n, 0);
    }
    return result;
  }
  int32_t Card(PcscBackend& b, int32_t h, const Bytes& command, Bytes* answer) {
    return Send(b, h, -1, command, answer);
  }
  int32_t Module(PcscBackend& b, int32_t h, const Bytes& command, Bytes* answer) {
    return Send(b, h, 0, command, answer);
  }
  int32_t ResetModule(PcscBackend& b, int32_t h, Bytes* atr = nullptr) {
    uint8_t a[255];
    uint8_t n = 0;
    int32_t result = b.SamReset(h, 0, 16, a, &n);
    if (atr != nullptr) *atr = Bytes(a, a + n);
    return result;
  }

  // One read as the driver makes it on the protected city path, every step checked.
  void Read(PcscBackend& b) {
    int32_t h = b.DevOpen(100, 115200);
    ASSERT_GT(h, 0);
    Bytes answer;
    ASSERT_EQ(Activate(b, h), status::kOk);
    ASSERT_EQ(Card(b, h, Hex("00 B0 95 00 1E"), &answer), status::kOk);
    ASSERT_EQ(ResetModule(b, h), status::kOk);
    ASSERT_EQ(Module(b, h, Hex("00 A4 00 00 02 10 01"), &answer), status::kOk);
    ASSERT_EQ(b.RfHaltCpu(h), status::kOk);
    ASSERT_EQ(b.DevClose(h), status::kOk);
  }

  // Calls that reached reader (connections to it and commands sent to it).
  size_t CallsTo(const std::string& reader) const {
    return fake_.Count("Connect " + reader) + fake_.Count("Transmit " + reader);
  }

  // Lets the calls stuck in the fake return, and waits until every session
  // has ended (released its context), so that none outlives the fake.
  void EndStuckCalls(int liveContexts = 0) {
    fake_.Release();
    while (fake_.OpenContexts() > liveContexts) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(fake_.OpenContexts(), liveContexts);
  }

  FakePcsc fake_;
};

}  // namespace pcsctest
