// The GTK dialogs on the test display: a dialog built from its description
// opens over the main window with its controls where the description puts
// them, takes keys as the system's dialogs take them, and closes. Keys come
// through XTEST from a second thread (xdotool), which only runs programs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "GtkTestInstall.h"
#include "host/Dialog.h"
#include "host/DialogUnits.h"
#include "host/Display.h"
#include "host/MessageBoxHost.h"
#include "host/fonts/FreeTypeRasterizer.h"
#include "host/gtk/GtkBackend.h"
#include "host/gtk/GtkDialogHost.h"
#include "support/ShellCommand.h"
#include "support/TestText.h"

namespace {

using testing_support::Sjis;

std::string Utf8(std::u8string_view s) {
    return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

using testing_support::Shell;
// The visible window with exactly this (ASCII) title, or "" after five seconds.
std::string FindWindow(const std::string& title) {
    for (int i = 0; i < 50; ++i) {
        std::string id = Shell("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null | head -1");
        if (!id.empty()) return id;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "";
}

bool WindowGone(const std::string& title) {
    for (int i = 0; i < 50; ++i) {
        if (Shell("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null | head -1").empty()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Plays keys at the dialogs from a thread of its own. It never touches GTK;
// should the dialog never close it ends the test program rather than let it hang.
class KeyScript {
public:
    explicit KeyScript(std::function<void(KeyScript&)> script)
        : thread_([this, script] {
              script(*this);
              for (int i = 0; i < 300 && !done_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
              if (!done_) {
                  std::fprintf(stderr, "the dialog did not close: %s\n", fault_.c_str());
                  _exit(2);
              }
          }) {}
    ~KeyScript() {
        done_ = true;
        thread_.join();
    }
    // Waits for the window and gives it the keyboard.
    bool Focus(const std::string& title) {
        std::string id = FindWindow(title);
        if (id.empty()) {
            fault_ += "no window '" + title + "'; ";
            return false;
        }
        Shell("xdotool windowfocus --sync " + id);
        return true;
    }
    void Keys(const std::string& keys) { Shell("xdotool key --delay 40 " + keys); }
    void Type(const std::string& utf8) { Shell("xdotool type --delay 40 '" + utf8 + "'"); }
    void WaitGone(const std::string& title) {
        if (!WindowGone(title)) fault_ += "'" + title + "' stayed; ";
    }

private:
    std::atomic<bool> done_{false};
    std::string fault_;
    std::thread thread_;
};

// Writes down what reaches it; the test adds what it does.
class TestProc : public host::DialogProcedure {
public:
    void OnInit(host::DialogView& v) override {
        if (init) init(v);
    }
    void OnCommand(host::DialogView& v, int id, host::CommandCode) override {
        calls.push_back("command " + std::to_string(id));
        if (command) command(v, id);
        if (id == host::kIdOk) v.Close(1);
        if (id == host::kIdCancel) v.Close(-1);
    }
    void OnScroll(host::DialogView& v, int id, host::ScrollCode code, int position) override {
        calls.push_back("scroll " + std::to_string(id) + " " + std::to_string(static_cast<int>(code)) + " " +
                        std::to_string(position));
    }
    void OnFocus(host::DialogView&, int id, bool gained) override {
        calls.push_back("focus " + std::to_string(id) + (gained ? " +" : " -"));
    }
    std::vector<std::string> calls;
    std::function<void(host::DialogView&)> init;
    std::function<void(host::DialogView&, int)> command;
};

class GtkDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(InstallGtkForTest());
        installed = true;
        std::string error;
        fonts = &host::InstallFreeTypeRasterizer(ORVELLA_FONT_ALIASES);
        ASSERT_TRUE(host::LoadDialogCatalogue(ORVELLA_DIALOGS, error)) << error;
        host::WindowParams wp;
        wp.title = "dlgtest-main";
        wp.rect = {150, 120, 950, 720};
        window = host::GetDisplay().CreateWindow(wp);
        ASSERT_NE(window, 0u);
        host::GetDisplay().ShowWindow(window);
        std::string main = FindWindow("dlgtest-main");
        ASSERT_FALSE(main.empty());
        Shell("xdotool windowfocus --sync " + main);
        host::Message m;
        while (host::GetDisplay().PeekMessage(m)) {
        }
    }
    void TearDown() override {
        if (installed) host::gtk::Uninstall();
    }

    bool installed = false;
    host::FreeTypeRasterizer* fonts = nullptr;
    host::WindowId window = 0;
};

}  // namespace

// The hero-name dialog of the shipped descriptions: where its controls sit,
// what they say, typing held to the edit's limit, Tab, Enter and Esc.
TEST_F(GtkDialogTest, TheNameDialogOpensOverTheMainWindowAndTakesEnterAndEsc) {
    std::string error;
    const host::DialogDescription* d = host::FindDialogDescription(116, error);
    ASSERT_NE(d, nullptr) << error;
    host::gtk::GtkDialogState state;
    std::string family, given;
    TestProc proc;
    proc.init = [](host::DialogView& v) {
        v.SetCaption("dlgtest-name");
        v.LimitText(1061, 8);
        v.SetFocus(1061);
    };
    proc.command = [&](host::DialogView& v, int id) {
        if (id != host::kIdOk) return;
        EXPECT_TRUE(host::gtk::InspectOpenDialog(state));
        family = v.GetText(1061);
        given = v.GetText(1062);
    };
    int result;
    {
        KeyScript keys([](KeyScript& k) {
            if (!k.Focus("dlgtest-name")) return;
            k.Type(Utf8(u8"山田太郎花子"));
            k.Keys("Tab");
            k.Type("abc");
            k.Keys("Return");
        });
        result = host::RunDialog(116, proc);
    }
    EXPECT_EQ(result, 1);
    // The application stays active while its dialog has the focus.
    host::Message m;
    while (host::GetDisplay().PeekMessage(m)) EXPECT_FALSE(m.code == host::MsgActivateApp && m.wParam == 0);
    EXPECT_EQ(family, Sjis(u8"山田太郎")) << "eight bytes: four full-width characters";
    EXPECT_EQ(given, "abc");
    EXPECT_NE(std::find(proc.calls.begin(), proc.calls.end(), "focus 1062 +"), proc.calls.end());

    // Placed over the main window's centre, in pixels of the dialog font's units.
    host::DialogBaseUnits units = host::DialogFontBaseUnits();
    int width, height;
    host::DialogSizeToPixels(*d, units, width, height);
    EXPECT_EQ(state.title, "dlgtest-name");
    EXPECT_TRUE(state.modal);
    EXPECT_TRUE(state.transientForOwner);
    EXPECT_EQ(state.width, width);
    EXPECT_EQ(state.height, height);
    EXPECT_NEAR(state.x, state.ownerX + (state.ownerWidth - width) / 2, 1);
    EXPECT_NEAR(state.y, state.ownerY + (state.ownerHeight - height) / 2, 1);
    struct Expected {
        int index;
        const char8_t* text;
    } expected[] = {
        {0, u8"OK"},       {1, u8"ｷｬﾝｾﾙ"}, {2, u8"主人公の名前を入力してください"}, {3, u8"姓"}, {4, u8"名"},
        {5, u8"山田太郎"}, {6, u8"abc"},
    };
    ASSERT_EQ(state.controls.size(), d->controls.size());
    for (const auto& e : expected) {
        const host::gtk::GtkControlState& c = state.controls[static_cast<size_t>(e.index)];
        const host::DialogControl& dc = d->controls[static_cast<size_t>(e.index)];
        host::HostRect r = host::DialogRectToPixels(dc.rect, units);
        SCOPED_TRACE(Utf8(e.text));
        EXPECT_EQ(c.id, dc.id);
        EXPECT_EQ(c.text, Utf8(e.text));
        EXPECT_TRUE(c.visible);
        EXPECT_TRUE(c.sensitive);
        EXPECT_EQ(c.x, r.left);
        EXPECT_EQ(c.y, r.top);
        EXPECT_GE(c.width, r.right - r.left);
        EXPECT_GE(c.height, r.bottom - r.top);
    }
    EXPECT_TRUE(state.controls[6].focused);

    // Esc cancels, with the focus wherever it is.
    TestProc cancel;
    cancel.init = [](host::DialogView& v) { v.SetCaption("dlgtest-name"); };
    {
        KeyScript keys([](KeyScript& k) {
            if (k.Focus("dlgtest-name")) k.Keys("Escape");
        });
        result = host::RunDialog(116, cancel);
    }
    EXPECT_EQ(result, -1);
    EXPECT_EQ(cancel.calls.back(), "command 2");
    EXPECT_TRUE(FindWindow("dlgtest-main").size() > 0) << "the main window is still there";
}

// Sliders keep the system's trackbar keys and positions, the up-down arrows
// step the number typed into their digits-only edit, Space clicks a check
// box, and a question asked from a handler shows over the dialog.
TEST_F(GtkDialogTest, KeysReachSlidersArrowsButtonsAndQuestions) {
    host::DialogCatalogue cat;
    std::string error;
    ASSERT_TRUE(host::ParseDialogDescriptions(Utf8(u8"dialog 901 \"dlgtest-keys\" 200 120\n"
                                                   u8"  trackbar 40 4 4 19 78 vertical\n"
                                                   u8"  trackbar 41 30 4 75 16\n"
                                                   u8"  edit 21 30 30 40 12 digits\n"
                                                   u8"  updown 22 70 30 9 12 buddy\n"
                                                   u8"  check 11 \"確認(&C)\" 30 50 60 10\n"
                                                   u8"  button 10 \"質問(&Q)\" 30 70 40 14\n"
                                                   u8"  button 1 \"OK\" 100 100 40 14 default\n"
                                                   u8"  button 2 \"ｷｬﾝｾﾙ\" 150 100 40 14\n"),
                                              cat, error))
        << error;
    TestProc proc;
    int answer = 0;
    int colour = -1, volume = -1;
    std::string number;
    bool checked = false;
    proc.init = [](host::DialogView& v) {
        v.SetRange(40, 0, 255);
        v.SetPageSize(40, 16);
        v.SetPosition(40, 100);
        v.SetPageSize(41, 10);
        v.SetPosition(41, 50);
        v.SetRange(22, 0, 2047);
        v.LimitText(21, 4);
        v.SetFocus(40);
    };
    proc.command = [&](host::DialogView& v, int id) {
        if (id == 10)
            answer = host::GetMessageBoxHost().Show("?", "dlgtest-box", host::mb::YesNo | host::mb::IconQuestion);
        if (id == host::kIdCancel) {
            colour = v.Position(40);
            volume = v.Position(41);
            number = v.GetText(21);
            checked = v.IsChecked(11);
        }
    };
    int result;
    {
        KeyScript keys([](KeyScript& k) {
            if (!k.Focus("dlgtest-keys")) return;
            k.Keys("Home Next Tab End Left Tab");
            k.Type("1a2b3c4d5");
            k.Keys("Up Tab space Tab Return");
            if (!k.Focus("dlgtest-box")) return;
            k.Keys("Return");
            k.WaitGone("dlgtest-box");
            if (k.Focus("dlgtest-keys")) k.Keys("Escape");
        });
        result = host::GetDialogHost().Run(cat.dialogs[0], proc, host::DialogOwner::Current);
    }
    EXPECT_EQ(result, -1);
    std::vector<std::string> events;
    for (const auto& c : proc.calls) {
        if (c.rfind("focus", 0) != 0) events.push_back(c);
    }
    std::vector<std::string> expected = {
        "scroll 40 6 0",     // Home: the top
        "scroll 40 3 16",    // Page Down: a page down
        "scroll 41 7 100",   // End
        "scroll 41 0 99",    // Left: one step towards the minimum
        "scroll 22 4 1235",  // Up on the edit: its number, typed as 1234, plus one
        "command 11",        // Space on the check box
        "command 10",        // Enter on a focused push button presses it
        "command 2",
    };
    EXPECT_EQ(events, expected);
    EXPECT_EQ(answer, host::answer::Yes);
    EXPECT_EQ(colour, 16);
    EXPECT_EQ(volume, 99);
    EXPECT_EQ(number, "1235");
    EXPECT_TRUE(checked);
}
