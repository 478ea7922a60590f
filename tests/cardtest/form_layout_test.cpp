#include "form_layout.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace cardtest {
namespace {

// Both windows index the table by control and create the focusable controls
// in tab order: every entry must sit at its own place and every tab order
// from 0 to 11 must be taken exactly once.
TEST(FormLayout, TableIsIndexedByControlAndTabOrderIsComplete) {
  std::set<std::string> names;
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(kControls[i].id), i) << kControls[i].name;
    EXPECT_TRUE(names.insert(kControls[i].name).second) << kControls[i].name;
    EXPECT_EQ(kControls[i].tabOrder == kNoTabStop, kControls[i].kind == ControlKind::Label) << kControls[i].name;
  }
  const auto stops = TabStops();
  for (std::size_t order = 0; order < stops.size(); ++order) {
    ASSERT_NE(stops[order], nullptr) << "tab order " << order;
    EXPECT_EQ(stops[order]->tabOrder, static_cast<int>(order));
  }
  EXPECT_STREQ(stops[0]->name, "Edit_CardNo");
  EXPECT_STREQ(stops[11]->name, "Button3");
}

}  // namespace
}  // namespace cardtest
