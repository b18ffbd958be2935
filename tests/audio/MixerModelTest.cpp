// The mixer against a plain model of what it computes: every output frame
// from the buffer's 32.32 frame position, linearly interpolated towards the
// next frame (the first again for a looping buffer, the frame itself at the
// end of a one-shot one), scaled by the side's gain and summed in float in
// the buffers' order, then truncated toward zero and clamped to 16 bits. The
// mixer's fast paths (equal and doubled rates, the first buffer storing
// instead of adding) must give exactly the model's samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "host/AudioMixer.h"

using host::AudioBuffer;
using host::AudioMixer;
using host::MakePcmFormat;
using host::WaveFormat;
namespace audio = host::audio;

namespace {

struct ModelBuffer {
    WaveFormat format;
    std::vector<uint8_t> bytes;
    uint32_t frames = 0;
    uint32_t frequency = 0;
    int32_t volume = 0;
    int32_t pan = 0;
    bool loop = false;
    bool playing = false;
    uint64_t position = 0;
    AudioBuffer* real = nullptr;
};

void Fetch(const ModelBuffer& b, uint32_t frame, float& l, float& r) {
    const int channels = b.format.channels;
    if (b.format.bitsPerSample == 16) {
        const uint8_t* p = b.bytes.data() + static_cast<size_t>(frame) * channels * 2;
        int16_t s0, s1;
        std::memcpy(&s0, p, 2);
        std::memcpy(&s1, p + (channels - 1) * 2, 2);
        l = s0;
        r = s1;
    } else {
        const uint8_t* p = b.bytes.data() + static_cast<size_t>(frame) * channels;
        l = static_cast<float>((p[0] - 128) * 256);
        r = static_cast<float>((p[channels - 1] - 128) * 256);
    }
}

std::vector<int16_t> ModelMix(std::vector<ModelBuffer>& buffers, uint32_t outputRate, int32_t master, size_t frames) {
    std::vector<float> acc(frames * 2, 0.0f);
    for (ModelBuffer& b : buffers) {
        if (!b.playing) continue;
        const int32_t base = b.volume + master;
        const float gl = static_cast<float>(host::AttenuationToGain(base + std::min(0, -b.pan))) / 65536.0f;
        const float gr = static_cast<float>(host::AttenuationToGain(base + std::min(0, b.pan))) / 65536.0f;
        const uint64_t step = (static_cast<uint64_t>(b.frequency) << 32) / outputRate;
        const uint64_t end = static_cast<uint64_t>(b.frames) << 32;
        for (size_t i = 0; i < frames; ++i) {
            const uint32_t idx = static_cast<uint32_t>(b.position >> 32);
            const uint32_t next = idx + 1 < b.frames ? idx + 1 : (b.loop ? 0 : idx);
            const float frac = static_cast<float>(static_cast<uint32_t>(b.position)) * (1.0f / 4294967296.0f);
            float l, r, l1, r1;
            Fetch(b, idx, l, r);
            Fetch(b, next, l1, r1);
            acc[2 * i] += (l + (l1 - l) * frac) * gl;
            acc[2 * i + 1] += (r + (r1 - r) * frac) * gr;
            b.position += step;
            if (b.position >= end) {
                if (!b.loop) {
                    b.position = 0;
                    b.playing = false;
                    break;
                }
                b.position %= end;
            }
        }
    }
    std::vector<int16_t> out(frames * 2);
    for (size_t i = 0; i < out.size(); ++i) {
        const float v = acc[i];
        out[i] = static_cast<int16_t>(v > 32767.0f ? 32767.0f : (v < -32768.0f ? -32768.0f : v));
    }
    return out;
}

// One random scene: a few buffers of assorted formats, rates, gains and
// lengths, some near full scale so that sums saturate, pulled in pieces of
// assorted sizes (odd ones, single frames, pieces longer than a buffer, so
// that looping buffers wrap inside one pull and one-shot ones end inside it).
void RunScene(std::mt19937& rng, int scene) {
    static const uint32_t kOutputRates[] = {44100, 22050, 11025, 48000};
    static const uint32_t kRates[] = {44100, 22050, 11025, 48000, 32000, 8000, 88200, 100, 200000};
    static const int32_t kVolumes[] = {0, 0, 0, -1, -600, -3000, -9999, -10000};
    static const int32_t kPans[] = {0, 0, -10000, 10000, 1234, -77};
    auto pick = [&](const auto& table) { return table[rng() % std::size(table)]; };

    const uint32_t outputRate = pick(kOutputRates);
    const int32_t master = rng() % 4 == 0 ? -static_cast<int32_t>(rng() % 3000) : 0;
    AudioMixer mixer(outputRate);
    ASSERT_EQ(mixer.SetMasterVolume(master), audio::Ok);
    std::vector<ModelBuffer> model(1 + rng() % 5);
    for (ModelBuffer& b : model) {
        const uint16_t channels = static_cast<uint16_t>(1 + rng() % 2);
        const uint16_t bits = rng() % 4 == 0 ? 8 : 16;
        // Mostly the rate of the output or half of it, the fast paths' cases.
        const uint32_t choice = rng() % 8;
        const uint32_t rate = choice < 3 ? outputRate : (choice < 6 ? outputRate / 2 : pick(kRates));
        b.format = MakePcmFormat(channels, rate, bits);
        b.frames = rng() % 3 == 0 ? 1 + rng() % 9 : 1 + rng() % 3000;
        b.bytes.resize(static_cast<size_t>(b.frames) * b.format.blockAlign);
        const bool loud = rng() % 3 == 0;
        for (size_t i = 0; i < b.bytes.size(); i += bits / 8) {
            if (bits == 8) {
                b.bytes[i] = static_cast<uint8_t>(loud ? (rng() % 2 ? 0xFF : 0x00) : rng());
            } else {
                int16_t s = static_cast<int16_t>(rng());
                if (loud) s = rng() % 2 ? 32767 : -32768;
                std::memcpy(&b.bytes[i], &s, 2);
            }
        }
        b.frequency = rng() % 6 == 0 ? pick(kRates) : rate;
        b.volume = pick(kVolumes);
        b.pan = pick(kPans);
        b.loop = rng() % 2 == 0;
        b.position = rng() % 4 == 0 ? static_cast<uint64_t>(rng() % b.frames) << 32 : 0;

        ASSERT_EQ(mixer.CreateBuffer(b.format, static_cast<uint32_t>(b.bytes.size()), 0, &b.real), audio::Ok);
        void *p1, *p2;
        uint32_t n1, n2;
        ASSERT_EQ(b.real->Lock(0, static_cast<uint32_t>(b.bytes.size()), &p1, &n1, &p2, &n2), audio::Ok);
        std::memcpy(p1, b.bytes.data(), n1);
        ASSERT_EQ(b.real->Unlock(p1, n1, p2, n2), audio::Ok);
        ASSERT_EQ(b.real->SetFrequency(b.frequency), audio::Ok);
        ASSERT_EQ(b.real->SetVolume(b.volume), audio::Ok);
        ASSERT_EQ(b.real->SetPan(b.pan), audio::Ok);
        ASSERT_EQ(b.real->SetCurrentPosition(static_cast<uint32_t>(b.position >> 32) * b.format.blockAlign), audio::Ok);
        ASSERT_EQ(b.real->Play(b.loop), audio::Ok);
        b.playing = true;
    }
    static const size_t kPieces[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 16, 31, 441, 512, 1023, 4410};
    for (int pull = 0; pull < 6; ++pull) {
        const size_t frames = pick(kPieces);
        std::vector<int16_t> out(frames * 2, 0x5555);
        mixer.Mix(out.data(), frames);
        const std::vector<int16_t> expect = ModelMix(model, outputRate, master, frames);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], expect[i]) << "scene " << scene << " pull " << pull << " sample " << i;
        for (size_t k = 0; k < model.size(); ++k) {
            uint32_t play = 0, status = 0;
            model[k].real->GetCurrentPosition(&play, nullptr);
            model[k].real->GetStatus(&status);
            ASSERT_EQ(play, static_cast<uint32_t>(model[k].position >> 32) * model[k].format.blockAlign)
                << "scene " << scene << " pull " << pull << " buffer " << k;
            ASSERT_EQ((status & audio::StatusPlaying) != 0, model[k].playing)
                << "scene " << scene << " pull " << pull << " buffer " << k;
        }
    }
}

}  // namespace

TEST(AudioMixerModel, RandomScenesGiveTheModelsSamples) {
    std::mt19937 rng(20261218);
    for (int scene = 0; scene < 400; ++scene) {
        RunScene(rng, scene);
        if (HasFatalFailure()) return;
    }
}

TEST(AudioMixerModel, FullScaleSumsSaturateOnEveryFastPath) {
    // Four buffers at the extremes on each path (equal rate, doubled rate,
    // mono and stereo), pulled over odd frame counts.
    for (const uint32_t rate : {44100u, 22050u}) {
        for (const uint16_t channels : {1, 2}) {
            AudioMixer mixer(44100);
            std::vector<ModelBuffer> model(4);
            for (size_t k = 0; k < model.size(); ++k) {
                ModelBuffer& b = model[k];
                b.format = MakePcmFormat(channels, rate, 16);
                b.frames = 37;
                b.frequency = rate;
                b.loop = true;
                b.playing = true;
                b.bytes.resize(b.frames * b.format.blockAlign);
                for (size_t i = 0; i < b.bytes.size() / 2; ++i) {
                    // Three buffers in step at the extremes, the fourth pulling back.
                    const int16_t s = k < 3 ? (i % 3 == 0 ? -32768 : 32767) : static_cast<int16_t>(i * 911 - 20000);
                    std::memcpy(&b.bytes[2 * i], &s, 2);
                }
                ASSERT_EQ(mixer.CreateBuffer(b.format, static_cast<uint32_t>(b.bytes.size()), 0, &b.real), audio::Ok);
                void *p1, *p2;
                uint32_t n1, n2;
                ASSERT_EQ(b.real->Lock(0, static_cast<uint32_t>(b.bytes.size()), &p1, &n1, &p2, &n2), audio::Ok);
                std::memcpy(p1, b.bytes.data(), n1);
                b.real->Unlock(p1, n1, p2, n2);
                b.real->Play(true);
            }
            for (const size_t frames : {1u, 3u, 77u, 129u}) {
                std::vector<int16_t> out(frames * 2);
                mixer.Mix(out.data(), frames);
                EXPECT_EQ(out, ModelMix(model, 44100, 0, frames)) << rate << " " << channels << " " << frames;
                if (frames >= 77) {
                    EXPECT_NE(std::count(out.begin(), out.end(), 32767), 0);
                    EXPECT_NE(std::count(out.begin(), out.end(), -32768), 0);
                }
            }
        }
    }
}
