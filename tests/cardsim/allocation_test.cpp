// The simulator serves card and PSAM commands without touching the heap once
// it is built: the whole city-card and social-security exchanges, repeated,
// make no allocation. A program of its own, since it replaces operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "block_cipher.h"
#include "sim_helpers.h"

namespace {
// Atomic, so allocations on other threads are counted correctly too.
std::atomic<long> g_allocations{0};
}

// Replaces the global operator for the whole program; the standard array form calls it as well, so
// new[] is counted too.
void* operator new(std::size_t size) {
  ++g_allocations;
  // malloc(0) may return null, which would look like running out of memory, so an empty request
  // asks for one byte.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Memory from malloc must go back through free, so both forms of delete are replaced along with
// new.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using simtest::Bytes;
using simtest::Hex;

// Sends a fixed exchange through the reader's device operations, with
// buffers on the stack; the challenge-dependent commands are built in place.
void ReadBothApplications(cardsim::SimulatedReader& reader) {
  int32_t h = reader.DevOpen(100, 115200);
  uint8_t serial[devops::kSerialSize], atr[64], atrLength = 0;
  uint8_t response[devops::kResponseSize];
  uint16_t length = 0;
  // Both senders write to the same response and length, so bytes needed later must be copied out
  // before the next command to either side.
  auto card = [&](const uint8_t* c, int n) { reader.RfTransceive(h, c, n, response, sizeof response, &length); };
  auto psam = [&](const uint8_t* c, int n) { reader.SamTransceive(h, 0, c, n, response, sizeof response, &length); };
  reader.RfActivate(h, 1, serial, atr, sizeof atr, &atrLength);
  reader.SamReset(h, 0, 16, atr + 32, 32, &atrLength);

  const uint8_t selectCity[] = {0x00, 0xA4, 0x04, 0x00, 0x09, 0xA0, 0x00, 0x00,
                                0x00, 0x03, 0x86, 0x98, 0x07, 0x01, 0x00};
  const uint8_t read15[] = {0x00, 0xB0, 0x95, 0x00, 0x1E};
  const uint8_t read16[] = {0x00, 0xB0, 0x96, 0x00, 0x41};
  const uint8_t challenge[] = {0x00, 0x84, 0x00, 0x00, 0x08};
  const uint8_t psamCity[] = {0x00, 0xA4, 0x00, 0x00, 0x02, 0x10, 0x01};
  // Five header bytes and 0x10 = 16 data bytes make 21. Data bytes not filled in below stay zero
  // from the initialiser.
  uint8_t prepare[21] = {0x80, 0x1A, 0x45, 0x01, 0x10};
  uint8_t encipher[13] = {0x80, 0xFA, 0x00, 0x00, 0x08};
  uint8_t authenticate[13] = {0x00, 0x82, 0x00, 0x01, 0x08};
  card(selectCity, sizeof selectCity);
  card(read15, sizeof read15);
  // The factors come from the file just read: eight bytes from offset 12, then the two at offset
  // 2, then FF and five zero bytes.
  std::copy(response + 12, response + 20, prepare + 5);
  std::copy(response + 2, response + 4, prepare + 13);
  prepare[15] = 0xFF;
  psam(psamCity, sizeof psamCity);
  psam(prepare, sizeof prepare);
  // The card accepts a challenge only for its very next command. The PSAM command in between does
  // not use it up, since it goes to the other chip.
  card(challenge, sizeof challenge);
  std::copy(response, response + 8, encipher + 5);
  psam(encipher, sizeof encipher);
  std::copy(response, response + 8, authenticate + 5);
  card(authenticate, sizeof authenticate);
  card(read16, sizeof read16);
  // The status word is the last two bytes of the response. Without this check, a run in which the
  // card refused everything would also pass as free of allocations.
  EXPECT_EQ(response[length - 2], 0x90) << "the holder file opened";

  const uint8_t selectSocial[] = {0x00, 0xA4, 0x04, 0x00, 0x0F, 's',  'x',  '1',  '.',  's', 'h',
                                  '.',  0xC9, 0xE7, 0xBB, 0xE1, 0xB1, 0xA3, 0xD5, 0xCF, 0x00};
  const uint8_t record[] = {0x00, 0xB2, 0x08, 0x30, 0x14};
  const uint8_t psamSocial1[] = {0x00, 0xA4, 0x00, 0x00, 0x02, 0xDD, 0xF2};
  const uint8_t psamSocial2[] = {0x00, 0xA4, 0x00, 0x00, 0x02, 0xDF, 0x01};
  // 0x28 = 40 data bytes after the header. The challenge goes in at 29, which is data offset 24:
  // behind three factors of eight bytes, left zero here, and at the head of the last sixteen.
  uint8_t keySession[45] = {0xBF, 0xDE, 0x67, 0x0A, 0x28};
  uint8_t encipher16[21] = {0x80, 0xFA, 0x00, 0x00, 0x10};
  card(selectSocial, sizeof selectSocial);
  card(challenge, sizeof challenge);
  std::copy(response, response + 8, keySession + 29);
  std::copy(response, response + 8, encipher16 + 5);
  psam(psamSocial1, sizeof psamSocial1);
  psam(psamSocial2, sizeof psamSocial2);
  psam(keySession, sizeof keySession);
  psam(encipher16, sizeof encipher16);
  card(record, sizeof record);  // refused without authentication; still an answer
  // Halting and closing lets the next round open and activate the reader from the start.
  reader.RfHaltCpu(h);
  reader.DevClose(h);
}

TEST(Allocation, CommandPathsUseNoHeap) {
  long start = g_allocations.load();
  auto reader = simtest::ReaderFrom(simtest::kTwoApplicationProfile);
  // Shows that the replaced operator is really in use; otherwise the zero at the end would prove
  // nothing.
  ASSERT_GT(g_allocations.load() - start, 0) << "the count sees building the reader";
  ReadBothApplications(*reader);  // first use sets up libgcrypt's nonce generator
  // Taken after the first round, so that one-time set-up is left out and only repeated work is
  // measured.
  long before = g_allocations.load();
  for (int i = 0; i < 5; ++i) ReadBothApplications(*reader);
  EXPECT_EQ(g_allocations.load() - before, 0);
}

}  // namespace
