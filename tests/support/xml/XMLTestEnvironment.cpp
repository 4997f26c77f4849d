// Keeps the XML platform up for the whole test program, as the program keeps it up from start to
// end. Linked (as objects) into every test program that parses XML.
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
