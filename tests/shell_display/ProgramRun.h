#pragma once
// The real program on a display server of its own, in a program directory of
// its own (so that parallel runs and the build tree are not disturbed),
// driven through xdotool.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "XClose.h"
#include "support/ShellCommand.h"
#include "support/TestText.h"

using testing_support::Shell;

class ProgramRunTest : public ::testing::Test {
protected:
    // Starts the server and makes bin/ (the program) and data/ under dir.
    void SetUp() override;
    void TearDown() override;

    // Copies a file of the build's bin/ into the program's bin/.
    void CopyFromBin(const std::string& name, mode_t mode = 0644);
    // Runs bin/orvella with these switches; its standard error goes to run.log.
    void Start(const std::vector<std::string>& switches = {});
    // The visible window whose title matches the extended regular expression,
    // or "" after ten seconds.
    std::string FindWindow(const std::string& title);
    // Waits (up to five seconds) until no visible window has the title.
    void WaitGone(const std::string& title);
    // Answers a message box, the close box unless named, with Yes (Alt+Y)
    // or No (Alt+N).
    void Answer(bool yes, const char8_t* caption = u8"^終了$");
    // The exit code, or -1 when the program did not end in twenty seconds.
    int WaitExit();
    bool Running();
    std::string RunLog() const;

    std::unique_ptr<DisplayConnection> connection;
    testing_support::TempDir dir;
    std::string buildBin;  // the build's bin/, with a trailing slash
    pid_t pid = -1;
    pid_t server = -1;

private:
    bool StartServer();
};
