#include <gtest/gtest.h>

#include <filesystem>

#include "SoundFixture.h"
#include "foundation/Archive.h"
#include "tools/saf/SafWriter.h"
#include "tools/soundgen/SoundGen.h"

using namespace sound_test;

// Streams come from entries of a data source as well as from plain files:
// a packed archive and a directory source give the same output.
TEST_F(SoundTest, StreamsPlayFromArchiveEntries) {
    ASSERT_EQ(Start(Params()), 0);
    const std::string ogg = soundgen::MakeOggVorbis(2, kRate, 5 * kSegmentFrames + 100);
    testing_support::WriteFile(dir_.File("ref.ogg"), ogg);
    const std::vector<int16_t> decoded = DecodeFile(dir_.File("ref.ogg"));

    saf::SafWriter w;
    w.AddFile("bgm/song.ogg", ogg, saf::Compression::Store);
    w.AddFile("se/other.ogg", soundgen::MakeOggVorbis(1, 11025, 500), saf::Compression::Store);
    w.WriteFile(dir_.File("sound.saf"));
    std::filesystem::create_directories(dir_.File("loose/bgm"));
    testing_support::WriteFile(dir_.File("loose/bgm/song.ogg"), ogg);

    RefPtr<Archive> packed(OpenArchive5(dir_.File("sound.saf").c_str()));
    RefPtr<Archive> loose(OpenDirectoryArchive(dir_.File("loose").c_str()));
    ASSERT_TRUE(packed);
    ASSERT_TRUE(loose);
    for (Archive* source : {packed.get(), loose.get()}) {
        ASSERT_EQ(PlayStream(source, "bgm/song.ogg", 0, 0, 4096, 0, 0), 0);
        // A second stream on the same source reads its own entry meanwhile.
        ASSERT_EQ(PlayStream(source, "bgm/song.ogg", 1, 0, 4096, -10000, 0), 1);
        const std::vector<int16_t> out = PlayOut(0, 12);
        EXPECT_EQ(IsChannelPlaying(0), 0);
        ASSERT_GE(out.size(), decoded.size());
        for (size_t i = 0; i < decoded.size(); ++i) ASSERT_EQ(out[i], decoded[i]) << i;
        EXPECT_EQ(PlayStream(source, "bgm/none.ogg", -1, 0, 4096, 0, 0), -1);
    }
}
