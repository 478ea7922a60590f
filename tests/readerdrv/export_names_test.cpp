// The entry points are found by name, and the second names of the two shared
// functions lead to the same code.
#include "driver_fixture.h"

namespace drvtest {
namespace {

// Names are looked up as plain addresses, apart from the typed table that SetUp fills.
TEST_F(DriverTest, AllEntryPointsAreExportedAndSecondNamesShareTheirFunction) {
  const char* const kNames[] = {
      "Reader_Init", "Reader_Exit", "Reader_LoadKey", "Reader_Request", "Reader_Anticoll", "Reader_Select",
      "Reader_SearchCard", "Reader_SearchCard1", "Reader_Authentication", "Reader_Reset", "Reader_Read",
      "Reader_Write", "Reader_Halt", "Reader_Initval", "Reader_Readval", "Reader_Increment", "Reader_Decrement",
      "Reader_Restore", "Reader_Transfer", "Reader_Beep", "Reader_Config_Card", "Reader_SetCpuPara",
      "Reader_ProReset", "Reader_ProHalt", "Reader_ProCpuCommand", "Reader_CpuReset", "Reader_CpuApdu",
      "Reader_RemoveCard", "Reader_DownloadMainKey", "Reader_DownloadUserKey", "Reader_GetPlanPin",
      "Reader_GetEnPin", "Reader_Config", "Reader_GetPIDInfo", "Reader_GetQrInfo"};
  // Keeps the list at the same count as the fields of DriverApi, so a name dropped by accident
  // stops the build.
  static_assert(sizeof kNames / sizeof kNames[0] == 35);
  for (const char* name : kNames) EXPECT_NE(Lookup(name), nullptr) << name;

  // Two missing names would also compare equal, both being null, so the loop above has to check
  // them first.
  EXPECT_EQ(Lookup("Reader_Anticoll"), Lookup("Reader_Request"));
  EXPECT_EQ(Lookup("Reader_Select"), Lookup("Reader_Request"));
  EXPECT_EQ(Lookup("Reader_Config_Card"), Lookup("Reader_Reset"));
  // Shows that the two shared functions are separate ones, which the equalities alone would not.
  EXPECT_NE(Lookup("Reader_Request"), Lookup("Reader_Reset"));
}

}  // namespace
}  // namespace drvtest
