#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "SoundFixture.h"
#include "foundation/Archive.h"
#include "foundation/LittleEndian.h"
#include "sound/OggSoundStream.h"
#include "sound/VorbisHeaderCheck.h"
#include "tools/soundgen/SoundGen.h"

using namespace sound_test;

namespace {

// A stream found by a fuzzer: valid Ogg, but its setup header holds a
// codebook of dimension 0, on which libvorbis's first ov_read divides.
std::string ZeroDimensionFixture() {
    return testing_support::ReadFile(std::string(SOUND_TEST_DATA) + "/ogg-zero-dimension-codebook.ogg");
}

// A setup packet written bit by bit, first bit lowest, as the format packs it.
class SetupWriter {
public:
    explicit SetupWriter(int codebooks) {
        for (const char c : std::string("\x05vorbis")) Put(static_cast<unsigned char>(c), 8);
        Put(static_cast<uint32_t>(codebooks - 1), 8);
    }
    // Up to 32 bits of value.
    SetupWriter& Put(uint32_t value, int bits) {
        for (int i = 0; i < bits; ++i, ++bit_) {
            if (bit_ % 8 == 0) bytes_.push_back(0);
            if ((value >> i) & 1) bytes_.back() |= static_cast<unsigned char>(1 << (bit_ % 8));
        }
        return *this;
    }
    // Sync pattern, dimensions, entries, then the lengths unordered and not sparse.
    SetupWriter& Book(uint32_t dimensions, const std::vector<int>& lengths) {
        Put(0x564342, 24).Put(dimensions, 16).Put(static_cast<uint32_t>(lengths.size()), 24).Put(0, 1).Put(0, 1);
        for (const int l : lengths) Put(static_cast<uint32_t>(l - 1), 5);
        return *this;
    }
    const std::vector<unsigned char>& Bytes() const { return bytes_; }

private:
    std::vector<unsigned char> bytes_;
    int bit_ = 0;
};

// A generated stream with bytes of its setup packet changed (offsets from the
// packet's type byte), the page checksum set again so that libogg takes it.
std::string DamageSetup(std::string ogg, const std::function<void(unsigned char*)>& damage) {
    const size_t setup = ogg.find("\x05vorbis");
    const size_t page = ogg.rfind("OggS", setup);
    if (setup == std::string::npos || page == std::string::npos) return {};
    auto* p = reinterpret_cast<unsigned char*>(ogg.data());
    const size_t headerLen = 27 + p[page + 26];
    size_t bodyLen = 0;
    for (size_t i = 0; i < p[page + 26]; ++i) bodyLen += p[page + 27 + i];
    // The first codebook lies in the same page as the packet's start.
    if (setup + 32 > page + headerLen + bodyLen) return {};
    damage(p + setup);
    ogg_page og{p + page, static_cast<long>(headerLen), p + page + headerLen, static_cast<long>(bodyLen)};
    ogg_page_checksum_set(&og);
    return ogg;
}

// The first codebook of a generated stream: sync pattern at bytes 8 to 10,
// dimensions 11 and 12, entries 13 to 15, the ordered and sparse bits at bit
// 128 and 129, then 5 bits of length per entry (the first is 7 in the
// generated streams). Three entries of length 1 overfill the tree.
void OverfillFirstBook(unsigned char* setup) {
    for (int bit = 130; bit < 145; ++bit) setup[bit / 8] &= static_cast<unsigned char>(~(1 << (bit % 8)));
}

// Every page of the stream moved to another serial number (a second link of
// a chained file must have its own).
std::string WithSerial(std::string ogg, uint32_t serial) {
    auto* p = reinterpret_cast<unsigned char*>(ogg.data());
    for (size_t at = 0; at + 27 <= ogg.size();) {
        const size_t headerLen = 27 + p[at + 26];
        size_t bodyLen = 0;
        for (size_t i = 0; i < p[at + 26]; ++i) bodyLen += p[at + 27 + i];
        WriteLe32(p + at + 14, serial);
        ogg_page og{p + at, static_cast<long>(headerLen), p + at + headerLen, static_cast<long>(bodyLen)};
        ogg_page_checksum_set(&og);
        at += headerLen + bodyLen;
    }
    return ogg;
}

struct DamageCase {
    const char* name;
    std::function<std::string()> make;
    const char* fault;  // part of the debug line
};

std::vector<DamageCase> DamageCases() {
    const std::string ogg = soundgen::MakeOggVorbis(2, kRate, 3 * kSegmentFrames);
    return {
        {"the fixture", ZeroDimensionFixture, "コードブック 3 の符号長が符号木からあふれています"},
        {"an overfull first book", [=] { return DamageSetup(ogg, OverfillFirstBook); },
         "コードブック 0 の符号長が符号木からあふれています"},
        {"an underfull first book",
         [=] { return DamageSetup(ogg, [](unsigned char* s) { s[16] |= 1 << 2; }); },  // the first length one longer
         "コードブック 0 の符号長では符号木が埋まりません"},
        {"dimension 0", [=] { return DamageSetup(ogg, [](unsigned char* s) { s[11] = s[12] = 0; }); },
         "コードブック 0 の次元が 0 です"},
        {"no sync pattern", [=] { return DamageSetup(ogg, [](unsigned char* s) { s[9] ^= 0x40; }); },
         "コードブック 0 の同期パターンがありません"},
        {"not a setup packet", [=] { return DamageSetup(ogg, [](unsigned char* s) { s[0] = 7; }); },
         "セットアップヘッダが壊れています"},
        {"cut before the setup header", [=] { return ogg.substr(0, 200); }, "ヘッダがそろう前にデータが終わっています"},
    };
}

}  // namespace

// The codebook walk over setup packets made bit by bit: each fault the walk
// knows, and books that must pass.
TEST(VorbisSetupTest, CodebookWalk) {
    auto bytes = [](const SetupWriter& w) { return w.Bytes(); };
    const struct {
        const char* name;
        std::vector<unsigned char> packet;
        const char* fault;  // part of the fault; null: the packet passes
    } cases[] = {
        {"a full tree", bytes(SetupWriter(1).Book(1, {2, 2, 2, 2}).Put(0, 4)), nullptr},
        {"lengths in any order", bytes(SetupWriter(1).Book(2, {3, 1, 2, 3}).Put(0, 4)), nullptr},
        {"one entry of length 1", bytes(SetupWriter(1).Book(1, {1}).Put(0, 4)), nullptr},
        {"two books", bytes(SetupWriter(2).Book(1, {1, 1}).Put(0, 4).Book(4, {1, 2, 2}).Put(0, 4)), nullptr},
        {"sparse, unused entries skipped",
         bytes(SetupWriter(1)
                   .Put(0x564342, 24)
                   .Put(1, 16)
                   .Put(4, 24)
                   .Put(0, 1)
                   .Put(1, 1)  // sparse
                   .Put(1, 1)
                   .Put(0, 5)  // entry 0: length 1
                   .Put(0, 1)  // entry 1 unused
                   .Put(1, 1)
                   .Put(0, 5)  // entry 2: length 1
                   .Put(0, 1)  // entry 3 unused
                   .Put(0, 4)),
         nullptr},
        {"ordered lengths",
         bytes(SetupWriter(1)
                   .Put(0x564342, 24)
                   .Put(1, 16)
                   .Put(4, 24)
                   .Put(1, 1)
                   .Put(0, 5)  // starting at length 1
                   .Put(1, 3)  // one entry of length 1 (ilog(4) bits)
                   .Put(1, 2)  // one of length 2 (ilog(3) bits)
                   .Put(2, 2)  // two of length 3 (ilog(2) bits)
                   .Put(0, 4)),
         nullptr},
        {"lookup values inside the packet",
         bytes(SetupWriter(1).Book(2, {2, 2, 2, 2}).Put(1, 4).Put(0, 32).Put(0, 32).Put(7, 4).Put(0, 1).Put(0, 16)),
         nullptr},
        {"dimension 0", bytes(SetupWriter(1).Book(0, {1, 1}).Put(0, 4)), "コードブック 0 の次元が 0 です"},
        {"second book of dimension 0", bytes(SetupWriter(2).Book(1, {1, 1}).Put(0, 4).Book(0, {1, 1}).Put(0, 4)),
         "コードブック 1 の次元が 0 です"},
        {"overfull tree", bytes(SetupWriter(1).Book(1, {1, 1, 1}).Put(0, 4)), "符号木からあふれています"},
        {"overfull when ordered",
         bytes(SetupWriter(1).Put(0x564342, 24).Put(1, 16).Put(3, 24).Put(1, 1).Put(0, 5).Put(3, 2).Put(0, 4)),
         "符号木からあふれています"},
        {"underfull tree", bytes(SetupWriter(1).Book(1, {1, 2}).Put(0, 4)), "符号木が埋まりません"},
        {"one entry longer than 1", bytes(SetupWriter(1).Book(1, {2}).Put(0, 4)), "符号木が埋まりません"},
        {"lengths past the packet", bytes(SetupWriter(1).Put(0x564342, 24).Put(1, 16).Put(100, 24).Put(0, 2)),
         "パケットの外まで"},
        {"lookup values past the packet",
         bytes(SetupWriter(1)
                   .Book(2, {2, 2, 2, 2})
                   .Put(2, 4)
                   .Put(0, 32)
                   .Put(0, 32)
                   .Put(15, 4)
                   .Put(0, 1)
                   .Put(0, 32)
                   .Put(0, 32)),
         "パケットの外まで"},
        {"a book too large for the decoder", bytes(SetupWriter(1).Put(0x564342, 24).Put(2, 16).Put(1u << 23, 24)),
         "大きすぎます"},
        {"ordered lengths past the entries",
         bytes(SetupWriter(1).Put(0x564342, 24).Put(1, 16).Put(2, 24).Put(1, 1).Put(0, 5).Put(3, 2)),
         "項目の数を超えています"},
        {"no sync pattern", bytes(SetupWriter(1).Put(0x564343, 24).Put(1, 16)), "同期パターンがありません"},
        {"unknown lookup type", bytes(SetupWriter(1).Book(1, {1, 1}).Put(3, 4)), "参照型が不明です"},
        {"not a setup packet", {0x03, 'v', 'o', 'r', 'b', 'i', 's', 0}, "セットアップヘッダが壊れています"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string fault = CheckVorbisSetup(c.packet.data(), c.packet.size());
        if (!c.fault)
            EXPECT_EQ(fault, "");
        else
            EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
    }
}

// Each damaged stream fails to open, with one debug line that names it and
// the fault, whether opened by itself or played from a directory source; no
// decoder ever runs on it, so nothing divides by zero, and nothing plays.
TEST_F(SoundTest, StreamsWithDamagedHeadersAreNotPlayed) {
    ASSERT_EQ(Start(Params()), 0);
    RefPtr<Archive> loose(OpenDirectoryArchive(dir_.path().c_str()));
    ASSERT_TRUE(loose);
    // One line: the entry's name, then the fault.
    auto ExpectOneLine = [this](const std::string& name, const char* fault) {
        EXPECT_EQ(debug_.lines.size(), 1u) << debug_.All();
        const std::string line = debug_.All();
        EXPECT_EQ(line.rfind(name + ": ", 0), 0u) << line;
        EXPECT_NE(line.find(fault), std::string::npos) << line;
    };
    for (const DamageCase& c : DamageCases()) {
        SCOPED_TRACE(c.name);
        const std::string bytes = c.make();
        ASSERT_FALSE(bytes.empty());
        testing_support::WriteFile(dir_.File("bad.ogg"), bytes);

        debug_.lines.clear();
        SoundStream* stream = NewOggSoundStream(NewFileByteSource());
        EXPECT_EQ(stream->Open(dir_.File("bad.ogg").c_str()), 0);
        stream->Release();
        ExpectOneLine(dir_.File("bad.ogg"), c.fault);

        debug_.lines.clear();
        EXPECT_EQ(PlayStream(loose.get(), "bad.ogg", -1, 1, 4096, 0, 0), -1);
        EXPECT_EQ(GetChannelState(0), 0);
        EXPECT_EQ(device_->Mixer().BufferCount(), 0u);
        ExpectOneLine("bad.ogg", c.fault);
        const auto silence = PullAndService(kSegmentFrames);
        EXPECT_EQ(silence, std::vector<int16_t>(2 * kSegmentFrames, 0));
    }
}

// A chained file whose second link has an overfull book passes the header
// check, which reads the first link only; when the decoder reaches that link
// and cannot build it, the sound ends there, looping or not, instead of
// decoding again with the half-built books.
TEST_F(SoundTest, AChainedLinkThatCannotBeDecodedEndsTheSound) {
    ASSERT_EQ(Start(Params()), 0);
    const std::string first = soundgen::MakeOggVorbis(2, kRate, 2 * kSegmentFrames);
    const std::string second =
        WithSerial(DamageSetup(soundgen::MakeOggVorbis(2, kRate, 2 * kSegmentFrames, 660.0), OverfillFirstBook), 77);
    ASSERT_FALSE(second.empty());
    testing_support::WriteFile(dir_.File("first.ogg"), first);
    const std::vector<int16_t> decoded = DecodeFile(dir_.File("first.ogg"));
    const std::string path = dir_.File("chained.ogg");
    testing_support::WriteFile(path, first + second);
    for (const int loop : {0, 1}) {
        SCOPED_TRACE(loop ? "looping" : "once");
        ASSERT_EQ(PlayStream(nullptr, path.c_str(), 0, loop, 4096, 0, 0), 0);
        const std::vector<int16_t> out = PlayOut(0, 16);
        EXPECT_EQ(IsChannelPlaying(0), 0);
        ASSERT_GE(out.size(), decoded.size());
        for (size_t i = 0; i < decoded.size(); ++i) ASSERT_EQ(out[i], decoded[i]) << i;
        for (size_t i = decoded.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
    }
}

// The check passes every stream the encoder makes, leaves the source where it
// was, and the streams decode to the samples ov_read gives for them.
TEST_F(SoundTest, SoundStreamsOfEveryShapePassTheHeaderCheck) {
    ASSERT_EQ(Start(Params()), 0);
    const struct {
        int channels;
        uint32_t rate;
        uint32_t frames;
        float quality;
    } shapes[] = {
        {2, kRate, 3 * kSegmentFrames, 0.4f},
        {1, kRate, 5 * kSegmentFrames / 2 + 37, 0.4f},
        {1, 11025, 500, 0.4f},
        {2, 44100, 44100, 0.4f},
        {2, kRate, 2000, 0.0f},
        {1, 8000, 1, 0.9f},
    };
    for (const auto& s : shapes) {
        SCOPED_TRACE(testing::Message() << s.channels << " channels, " << s.rate << " Hz, " << s.frames << " frames, "
                                        << s.quality);
        const std::string path = dir_.File("good.ogg");
        testing_support::WriteFile(path, soundgen::MakeOggVorbis(s.channels, s.rate, s.frames, 440.0, s.quality));
        const std::vector<int16_t> decoded = DecodeFile(path);
        ASSERT_FALSE(decoded.empty());

        ByteSource* source = NewFileByteSource();
        ASSERT_EQ(source->Open(path.c_str()), 1);
        EXPECT_EQ(CheckVorbisHeaders(source), "");
        EXPECT_EQ(source->Tell(), 0);
        source->Release();

        debug_.lines.clear();
        SoundStream* stream = NewOggSoundStream(NewFileByteSource());
        ASSERT_EQ(stream->Open(path.c_str()), 1);
        EXPECT_TRUE(debug_.lines.empty()) << debug_.All();
        SoundChannel channel;
        stream->ComputeSizes(&channel);
        ASSERT_EQ(channel.totalBytes, decoded.size() * 2);
        std::vector<int16_t> pcm(decoded.size());
        EXPECT_EQ(stream->ReadPcm(&channel, reinterpret_cast<uint8_t*>(pcm.data()), channel.totalBytes),
                  channel.totalBytes);
        EXPECT_EQ(pcm, decoded);
        stream->Release();
    }
}
