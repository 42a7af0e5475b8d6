// LuSeamless.ax registered in the program's Wine prefix for the whole run, as a user registers
// it, so that Media Foundation finds the scheme handler by the URL's scheme; removed at the end.
#include <gtest/gtest.h>

#include "MediaFoundationHost.h"

namespace {

class RegisteredModule : public ::testing::Environment {
  public:
    void SetUp() override { ASSERT_EQ(RunRegsvr32(L"", ModulePath()), 0); }
    void TearDown() override { EXPECT_EQ(RunRegsvr32(L"/u", ModulePath()), 0); }
};

const ::testing::Environment* const registered =
    ::testing::AddGlobalTestEnvironment(new RegisteredModule);

}  // namespace
