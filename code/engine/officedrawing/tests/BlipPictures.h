// The pictures that fixtures/make_blip_pictures.py writes, made once for a test suite.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestSupport.h"

namespace drawingtest {

class BlipPictures {
public:
    // Call from SetUpTestSuite; a failure of the script fails the suite.
    void make() {
        dir_ = std::make_unique<trmtest::TempDir>();
        const auto script = trmtest::sourceDir() / "code/engine/officedrawing/tests/fixtures/make_blip_pictures.py";
        ASSERT_EQ(trmtest::run({trmtest::python(), script.string(), dir_->path().string()}).exitCode, 0);
    }
    // Call from TearDownTestSuite.
    void remove() { dir_.reset(); }
    std::string operator()(const std::string& name) const { return trmtest::readFile(dir_->path() / name); }

private:
    std::unique_ptr<trmtest::TempDir> dir_;
};

} // namespace drawingtest
