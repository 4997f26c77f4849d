// A stand-in for LibreOffice's "soffice" that the Word re-save finds in PATH. For each conversion it
// notes in a log the profile folder it was given, whether that folder was there before it, and the
// permission bits of the folder holding it; it leaves a file in the profile as LibreOffice does and
// writes the document, unchanged, as its conversion. A document named "crash.doc" ends it with exit
// status 3 once the profile is made, as LibreOffice killed half-way would.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace trmtest {

inline void writeStandInSoffice(const std::filesystem::path& folder, const std::filesystem::path& log) {
    std::filesystem::create_directories(folder);
    writeFile(folder / "soffice", R"sh(#!/bin/sh
for a; do
  case $a in -env:UserInstallation=file://*) profile=${a#-env:UserInstallation=file://};; esac
  [ "$prev" = --outdir ] && out=$a
  prev=$a
done
[ -d "$profile" ] && seen=again || seen=new
echo "$profile $seen $(stat -c %a "$(dirname "$profile")")" >> ')sh" + log.string() + R"sh('
mkdir -p "$profile/user" && touch "$profile/user/registrymodifications.xcu"
[ "$(basename "$a")" = crash.doc ] && exit 3
base=$(basename "$a")
mkdir -p "$out" && cp "$a" "$out/${base%.*}.doc"
)sh");
    std::filesystem::permissions(folder / "soffice", std::filesystem::perms::owner_all);
}

// One line of the stand-in's log.
struct ProfileUse {
    std::filesystem::path profile;
    bool existed = false;
    std::string parentMode; // octal, as stat prints it
};

inline std::vector<ProfileUse> profileUses(const std::filesystem::path& log) {
    std::vector<ProfileUse> uses;
    std::istringstream lines(std::filesystem::exists(log) ? readFile(log) : std::string());
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string profile, seen, mode;
        words >> profile >> seen >> mode;
        uses.push_back({profile, seen == "again", mode});
    }
    return uses;
}

} // namespace trmtest
