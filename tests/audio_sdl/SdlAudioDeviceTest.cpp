#include <gtest/gtest.h>
#include <stdlib.h>

#include "host/sdl/SdlAudioDevice.h"

// SDL's dummy driver plays into nothing; it shows that the backend opens,
// takes a format and starts without a sound card.
TEST(SdlAudioDevice, OpensOnTheDummyDriver) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto device = host::sdl::CreateSdlAudioDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->SetFormat(host::MakePcmFormat(2, 22050, 16)), host::audio::Ok);
    EXPECT_GT(device->Mixer().OutputRate(), 0u);
    EXPECT_EQ(device->Play(), host::audio::Ok);
    EXPECT_EQ(device->Stop(), host::audio::Ok);
}
