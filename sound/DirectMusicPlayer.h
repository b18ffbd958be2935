#pragma once
// The optional music performance. This platform has none: Init reports that
// it is not available, and the rest of the sound system works without it.

namespace host {
class AudioDevice;
}

class DirectMusicPlayer {
public:
    static constexpr int kSegmentSlots = 30;
    struct SegmentSlot {
        int inUse = 0;
        void* segment = nullptr;
        void* segmentState = nullptr;
    };

    DirectMusicPlayer();
    ~DirectMusicPlayer();
    DirectMusicPlayer(const DirectMusicPlayer&) = delete;
    DirectMusicPlayer& operator=(const DirectMusicPlayer&) = delete;

    // 1 when a performance and a loader were made, else 0.
    int Init(host::AudioDevice* device, void* window);
    int StopAll();
    int ReleaseAll();

    bool HasPerformance() const { return performance_ != nullptr; }

private:
    void* loader_ = nullptr;
    void* performance_ = nullptr;
    void* extra_[3] = {};
    SegmentSlot slots_[kSegmentSlots];
    host::AudioDevice* device_ = nullptr;
};
