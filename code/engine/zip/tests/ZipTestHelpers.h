// Shared bits of the zip tests: a temporary folder that is also the process's temporary folder
// (so tests can see every temporary file made), and an independent look at archives through
// Python's zipfile.
#pragma once

#include <cstdlib>
#include <string>

#include "TestSupport.h"
#include "engine/errors/Exception.h"
#include "platform/os/Files.h"
#include "platform/os/Text.h"

namespace ziptest {

inline std::u16string wide(const std::filesystem::path& p) { return os::fromNativePath(p.string()); }
inline std::string narrow(const std::u16string& s) { return os::utf16ToUtf8(s).value_or("?"); }

class TempFolderTest : public ::testing::Test {
protected:
    trmtest::TempDir dir;
    trmtest::TempDir temps;
    // Empty stands for a variable that was not set.
    std::string savedTmp;
    // A derived fixture with its own SetUp or TearDown has to call the one here, or TMPDIR is not
    // redirected or not put back. The old value is copied into a string first, because setenv may
    // invalidate the pointer getenv returned.
    void SetUp() override {
        if (const char* t = std::getenv("TMPDIR"))
            savedTmp = t;
        setenv("TMPDIR", temps.path().c_str(), 1);
    }
    void TearDown() override {
        if (savedTmp.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", savedTmp.c_str(), 1);
    }
    // Gives back the path in the UTF-16 form the engine takes, so the call can stand directly as
    // an argument.
    std::u16string write(const std::string& name, const std::string& bytes) {
        trmtest::writeFile(dir / name, bytes);
        return wide(dir / name);
    }
    std::size_t tempFileCount() const {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(temps.path()))
            ++n;
        return n;
    }
};

// "name|size|method|Y-M-D h:m:s|sha1" per entry, after zipfile's own integrity test.
inline std::string pythonListing(const std::filesystem::path& zip) {
    // testzip returns the name of the first entry with a wrong CRC, or None. A bad entry, or an
    // archive that zipfile cannot open, ends the script with a non-zero exit code.
    const auto r = trmtest::run({trmtest::python(), "-c",
                                 "import zipfile,sys,hashlib\n"
                                 "z=zipfile.ZipFile(sys.argv[1])\n"
                                 "bad=z.testzip()\n"
                                 "if bad: print('BAD',bad); sys.exit(1)\n"
                                 "for i in z.infolist():\n"
                                 "  d=z.read(i)\n"
                                 "  print('%s|%d|%d|%04d-%02d-%02d %02d:%02d:%02d|%s'%((i.filename,len(d),i.compress_type)+i.date_time+(hashlib.sha1(d).hexdigest()[:8],)))\n",
                                 zip.string()});
    // Callers need no exit code: a failure is known by its prefix, and its text carries Python's
    // message into the test output.
    return r.exitCode == 0 ? r.output : "FAILED: " + r.output;
}

// The handler for E comes before the one for Exception, since the first that fits is taken. The
// results in angle brackets keep a missing detail, another engine exception and no exception apart
// from real texts. Exceptions outside the Exception hierarchy pass through and fail the test.
template <typename E, typename F>
std::u16string thrownDetail(F&& f) {
    try {
        f();
    } catch (const E& e) {
        return e.getDetail() ? e.getDetail()->getDescription() : u"<no detail>";
    } catch (const Exception& e) {
        return u"<other: " + e.getMessage() + u">";
    }
    return u"<nothing thrown>";
}

} // namespace ziptest
