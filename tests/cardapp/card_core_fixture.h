// The card library's internals, linked directly, over the scripted fake
// driver: the driver table is bound to the fake and a session is open.
#pragma once

#include "card_library_fixture.h"

namespace cardtests {

class CardCoreFixture : public CardLibraryFixture {
 public:
  static constexpr int32_t kHandle = 7;      // the fake's session handle
  static constexpr int32_t kPsamSlot = 3;    // both PSAM slots

 protected:
  CardCoreFixture();
  ~CardCoreFixture() override;
};

}  // namespace cardtests
