#pragma once
// Sounds made on the spot for tests and the demo.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace soundgen {

// Sample of the test tone at a frame: a sine of hz on the left channel (and
// on a mono one), 1.5 * hz on the right, at half of full scale.
int16_t ToneSample(uint32_t frame, int channel, uint32_t rate, double hz);

// 16-bit interleaved samples of the test tone.
std::vector<int16_t> Tone(int channels, uint32_t rate, uint32_t frames, double hz = 440.0);

// An Ogg Vorbis file of exactly frames sample frames of the tone.
std::string MakeOggVorbis(int channels, uint32_t rate, uint32_t frames, double hz = 440.0, float quality = 0.4f);
// The same from samples given by the caller (interleaved, frames * channels).
std::string EncodeOggVorbis(int channels, uint32_t rate, const std::vector<int16_t>& samples, float quality = 0.4f);

// The 16 bytes of a PCM "fmt " chunk.
std::string FmtChunk(uint16_t channels, uint32_t rate, uint16_t bits);
// "RIFF" size "WAVE" followed by the chunks {id, data} (odd sizes padded).
std::string RiffWave(const std::vector<std::pair<std::string, std::string>>& chunks);
// A PCM WAV file of the tone (8-bit samples are unsigned).
std::string MakeWave(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t frames, double hz = 440.0);

}  // namespace soundgen
