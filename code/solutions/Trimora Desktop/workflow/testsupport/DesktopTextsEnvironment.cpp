// The desktop program's string table, installed for the whole test program as the program
// installs it at start-up.
#include <gtest/gtest.h>

#include <memory>

#include "strings/DesktopStringResources.h"

namespace {

class DesktopTextsEnvironment : public ::testing::Environment {
public:
    void SetUp() override { setStringResources(std::make_shared<DesktopStringResources>()); }
    void TearDown() override { setStringResources(nullptr); }
};
const auto* const registered = ::testing::AddGlobalTestEnvironment(new DesktopTextsEnvironment);

} // namespace
