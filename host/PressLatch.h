#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace host {

// Key or button states as the program polls them (high bit = down), fed by
// press and release events. The program reads the state once a frame, so a
// tap shorter than a frame would otherwise never be seen: a press that no
// read has seen yet stays down until the next read, and its release takes
// effect just after that read. The poll thus sees the key down once, then up.
template <size_t N>
class PressLatch {
public:
    static constexpr uint8_t kDown = 0x80;

    void Press(size_t i) {
        if (i >= N) return;
        down_[i] = kDown;
        unseen_[i] = true;
        releaseAfterRead_[i] = false;
    }

    void Release(size_t i) {
        if (i >= N) return;
        if (unseen_[i])
            releaseAfterRead_[i] = true;
        else
            down_[i] = 0;
    }

    // Copies the N states to out, then lets the releases kept back take effect.
    void Read(uint8_t* out) {
        std::memcpy(out, down_, N);
        for (size_t i = 0; i < N; ++i) {
            unseen_[i] = false;
            if (releaseAfterRead_[i]) down_[i] = 0;
            releaseAfterRead_[i] = false;
        }
    }

    // Everything up at once, presses not yet read included (the window lost the focus).
    void Clear() {
        std::memset(down_, 0, N);
        std::memset(unseen_, 0, sizeof unseen_);
        std::memset(releaseAfterRead_, 0, sizeof releaseAfterRead_);
    }

private:
    uint8_t down_[N] = {};
    bool unseen_[N] = {};
    bool releaseAfterRead_[N] = {};
};

}  // namespace host
