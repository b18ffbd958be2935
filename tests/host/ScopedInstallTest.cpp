// Every backend guard puts back what was installed before it, so guards nest:
// a test's guard inside a fixture's leaves the fixture's backend in place.
#include <gtest/gtest.h>

#include <memory>

#include "host/AudioDevice.h"
#include "host/Clock.h"
#include "host/DebugSink.h"
#include "host/Dialog.h"
#include "host/Display.h"
#include "host/FontRasterizer.h"
#include "host/MessageBoxHost.h"
#include "host/headless/CaptureDebugSink.h"
#include "host/headless/HeadlessAudioDevice.h"
#include "host/headless/HeadlessClock.h"
#include "host/headless/HeadlessDisplay.h"
#include "host/headless/ScriptedDialogHost.h"
#include "host/headless/ScriptedMessageBox.h"

namespace {

class NoFonts : public host::FontRasterizer {
public:
    std::vector<std::string> Catalogue() override { return {}; }
    std::unique_ptr<host::FontFace> Open(const std::string&, int32_t) override { return nullptr; }
};

// Two guards nested over `before` (what is in place at the start): each end
// restores the backend that was current when its guard began.
template <typename Guard, typename Backend, typename Current>
void CheckNesting(Current current) {
    auto* const before = current();
    Backend outer, inner;
    {
        Guard outerGuard(&outer);
        EXPECT_EQ(current(), &outer);
        {
            Guard innerGuard(&inner);
            EXPECT_EQ(current(), &inner);
        }
        EXPECT_EQ(current(), &outer) << "the inner guard put back the outer backend";
    }
    EXPECT_EQ(current(), before) << "the outer guard put back what was there before";
}

}  // namespace

TEST(ScopedInstall, GuardsRestoreWhatWasInstalledBefore) {
    CheckNesting<host::ScopedClock, host::HeadlessClock>([] { return &host::GetClock(); });
    CheckNesting<host::ScopedDebugSink, host::CaptureDebugSink>([] { return &host::GetDebugSink(); });
    CheckNesting<host::ScopedMessageBoxHost, host::ScriptedMessageBox>([] { return &host::GetMessageBoxHost(); });
    CheckNesting<host::ScopedDialogHost, host::ScriptedDialogHost>([] { return &host::GetDialogHost(); });
    CheckNesting<host::ScopedFontRasterizer, NoFonts>([] { return host::GetFontRasterizer(); });
    host::HeadlessDisplay base;
    host::ScopedDisplay baseGuard(&base);
    CheckNesting<host::ScopedDisplay, host::HeadlessDisplay>([] { return &host::GetDisplay(); });
}

TEST(ScopedInstall, AudioFactoriesNest) {
    auto outer = std::make_shared<host::HeadlessAudioDevice>();
    auto inner = std::make_shared<host::HeadlessAudioDevice>();
    ASSERT_EQ(host::CreateAudioDevice(), nullptr) << "no factory at the start";
    {
        host::ScopedAudioDeviceFactory outerGuard([outer] { return outer; });
        {
            host::ScopedAudioDeviceFactory innerGuard([inner] { return inner; });
            EXPECT_EQ(host::CreateAudioDevice(), inner);
        }
        EXPECT_EQ(host::CreateAudioDevice(), outer);
    }
    EXPECT_EQ(host::CreateAudioDevice(), nullptr);
}

TEST(ScopedInstallDeathTest, TheDisplayWithNoneInstalledEndsTheProgramWithAMessage) {
    {
        host::HeadlessDisplay display;
        host::ScopedDisplay guard(&display);
        EXPECT_EQ(&host::GetDisplay(), &display);
    }
    // There is no headless fallback: asking is a fault of the program.
    EXPECT_DEATH(host::GetDisplay(), "no display is installed");
}
