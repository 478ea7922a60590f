// The pcsc backend where no pcscd runs: the read fails as with no reader at
// all, and the failure has its message.
#include <gtest/gtest.h>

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
  EXPECT_EQ(read(info), -200001);
  char text[256] = {};
  message(-200001, text);
  EXPECT_STREQ(text, "打开读卡器端口错误，错误码：-200001");
}

}  // namespace
