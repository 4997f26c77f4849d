// Reads a presentation's records and writes them back unchanged, as the presentation driver saves
// one whose pictures did not change; and the independent reader's view of a file's objects.
#pragma once

#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "engine/ole/OLEStorage.h"
#include "engine/ppt/CurrentUser.h"
#include "engine/ppt/Document.h"
#include "platform/os/Files.h"

namespace ppttest {

inline std::u16string wide(const std::filesystem::path& p) {
    return os::fromNativePath(p.string());
}

// False when the document cannot be read as a presentation.
inline bool rewrite(const std::filesystem::path& source, const std::filesystem::path& output) {
    OLEStorage storage;
    storage.open(wide(source));
    CurrentUser user(storage);
    Document document(storage);
    if (!document.load(user.offsetToCurrentEdit()))
        return false;
    storage.create(wide(output));
    user.setOffsetToCurrentEdit(document.newUserEditOffset());
    user.write(storage);
    (void)storage.copyElement(u"Pictures");
    document.write(storage);
    storage.copyRemaining(false, false, {});
    storage.commit();
    return true;
}

// "edits N" and one "ID SHA1" line per persistence object, from Python and olefile.
inline std::string objectsOf(const std::filesystem::path& file) {
    const auto script = trmtest::sourceDir() / "code/engine/ppt/tests/ppt_objects.py";
    trmtest::CommandResult r = trmtest::run({trmtest::python(), script.string(), file.string()});
    return r.exitCode == 0 ? r.output : "failed: " + r.output;
}

} // namespace ppttest
