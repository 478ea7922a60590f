// The pcsc backend where no pcscd runs: the read fails as with no reader at
// all, at once, and the failure has its message.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "environment.h"
#include "test_support.h"

namespace {

using ReadCardInfoFn = int32_t(CARD_CALL*)(char*);
using GetErrMessageFn = int32_t(CARD_CALL*)(int32_t, char*);

TEST(NoPcscd, ReadFailsAsWithoutReader) {
  testsupport::ScratchDirectory scratch;
  scratch.WriteLocal("CardReader_QK.INI",
                     "[dllname_config]\ndllname=" + testsupport::LibraryFileName("readerdrv") + "\n");
  testsupport::ScopedEnvironment backend("CARD_DEVICE_BACKEND", "pcsc");
  testsupport::LoadedLibrary card(testsupport::LibraryFileName("cardapp"));
  ASSERT_TRUE(card.loaded());
  auto read = card.Get<ReadCardInfoFn>("CardReadCardInfo");
  auto message = card.Get<GetErrMessageFn>("CardGetErrMessage");
  char info[500] = {};
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(read(info), -200001);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  char text[256] = {};
  message(-200001, text);
  EXPECT_NE(text[0], '\0');
}

}  // namespace
