// A test fixture for everything that starts the desktop program: HOME, the XDG folders (the data
// and desktop folders below HOME) and the temporary folder point into a fresh folder, and the per-user "EXEPath" can name the stand-in
// program, which records what it was given (testsupport/DesktopStandIn.cpp).
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"

class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // What the stand-in recorded: its arguments (argv[0] first) and the list file's bytes.
    struct Record {
        std::vector<std::string> args;
        std::optional<std::string> list;
    };

    // Sets the per-user "EXEPath" (REG_SZ with its NUL) or any raw value.
    void setUserExePath(const std::string& path);
    void setExePathValue(bool machine, std::uint32_t type, const std::string& bytes);
    // The stand-in program, with a fresh record folder for its next run.
    std::string standIn();
    // The real desktop program as "EXEPath", run offscreen with recordMail().
    void useDesktopProgram(const std::string& program);
    // A desktop program started from here runs offscreen, in a runtime folder of the test's own;
    // mail it hands over goes to a recording xdg-email whose arguments, one a line, land in
    // mailRecord().
    void recordMail();
    std::filesystem::path mailRecord() const { return dir_.path() / "mail-args"; }
    // The files the recorded mail program was given to attach ("--attach FILE").
    std::vector<std::string> attachedFiles() const;
    // Waits (up to ten seconds) for the stand-in's record; nothing when it never came.
    std::optional<Record> waitForRecord() const;
    // Files in the temporary folder (list files left behind).
    std::vector<std::string> tempFiles() const;

    // Programs run as an ordinary user (nobody): needs root and setpriv, else the test is skipped.
    // Opens the test's folder to others and makes userHome() with the folders the user's
    // environment names (.config, .local/share, a private runtime folder run, tmp), all the user's.
    void setUpUser();
    std::filesystem::path userHome() const { return dir_.path() / "user"; }
    // Gives the user what was made in userHome() since.
    void giveUserTheirHome();
    // Runs the command as the user, in the user's environment only (the machine hive stays the
    // test's); leading NAME=VALUE items of the command change it.
    trmtest::CommandResult runAsUser(const std::vector<std::string>& command) const;

    std::filesystem::path root() const { return dir_.path(); }
    std::filesystem::path tempFolder() const { return dir_.path() / "tmp"; }

    // The list file's lines as the desktop program reads them, in UTF-8.
    static std::vector<std::string> listLines(const std::string& bytes);

private:
    trmtest::TempDir dir_;
    std::map<std::string, std::optional<std::string>> saved_;
    std::optional<std::string> savedPath_;
    int runs_ = 0;
};
