/*
 * Holds the XML platform from before the first test to after the last, through an environment that
 * googletest owns.
 */
#include <gtest/gtest.h>

#include "engine/xml/XMLPlatform.h"

namespace {

class XMLPlatformEnvironment : public ::testing::Environment {
public:
    void SetUp() override { acquireXMLPlatform(); }
    void TearDown() override { releaseXMLPlatform(); }
};
const auto* const registered = ::testing::AddGlobalTestEnvironment(new XMLPlatformEnvironment);

} // namespace
