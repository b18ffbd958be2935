#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace host {

// A surface of the display device: pixels in memory at 8, 16, 24 or 32 bits,
// rows top-down with a pitch in bytes. Our surfaces keep their memory; only
// a test (through the headless backend) marks one lost, so that the restore
// paths above can be run.
class DeviceSurface {
public:
    DeviceSurface(int width, int height, int bpp);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Bpp() const { return bpp_; }
    int Pitch() const { return pitch_; }

    bool IsLost() const { return lost_; }
    void MarkLost() { lost_ = true; }
    // Makes a lost surface usable again; its pixels are undefined (zero here).
    void Restore();

    // Write access to the pixels; null while the surface is lost.
    uint8_t* Lock();
    void Unlock() {}
    const uint8_t* Pixels() const { return pixels_.data(); }

    int restores = 0;  // how often Restore found the surface lost

private:
    int width_, height_, bpp_, pitch_;
    bool lost_ = false;
    std::vector<uint8_t> pixels_;
};

}  // namespace host
