/*
 * Makes sine tones and packs them in memory as Ogg Vorbis streams or RIFF wave files. ToneSample
 * computes the samples for both forms, so decoded sound can be compared with it frame by frame.
 * Tone gathers them into an interleaved buffer for EncodeOggVorbis, while MakeWave writes them
 * straight into a data chunk and has RiffWave wrap it. Nothing is kept between calls, so each
 * result depends only on its arguments.
 */
#include "tools/soundgen/SoundGen.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <stdexcept>

#include "foundation/LittleEndian.h"

namespace soundgen {

// Channel 0 has the frequency hz and the others 1.5 times that, so 440 gives 440 and 660. The wave
// starts at 0 and peaks at half of full scale, 0.5 * 32767 = 16383.5, so the cast cannot overflow.
// At 100 Hz and a rate of 8000 a period is 80 frames, with the first peak at frame 20.
int16_t ToneSample(uint32_t frame, int channel, uint32_t rate, double hz) {
    const double f = channel == 0 ? hz : hz * 1.5;
    const double v = 0.5 * std::sin(2.0 * M_PI * f * frame / rate);
    return static_cast<int16_t>(std::lround(v * 32767.0));
}

std::vector<int16_t> Tone(int channels, uint32_t rate, uint32_t frames, double hz) {
    // Samples are interleaved: in stereo, frame 3 is at indexes 6 and 7.
    std::vector<int16_t> s(static_cast<size_t>(frames) * channels);
    for (uint32_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) s[static_cast<size_t>(i) * channels + c] = ToneSample(i, c, rate, hz);
    return s;
}

namespace {

// The page only points into memory of the ogg stream, which later calls on the stream may reuse,
// so its bytes are copied at once.
void AppendPage(std::string& out, const ogg_page& page) {
    out.append(reinterpret_cast<const char*>(page.header), page.header_len);
    out.append(reinterpret_cast<const char*>(page.body), page.body_len);
}

}  // namespace

// samples is interleaved and channels must be above 0. Samples at the end that do not fill a whole
// frame are left out.
std::string EncodeOggVorbis(int channels, uint32_t rate, const std::vector<int16_t>& samples, float quality) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, static_cast<long>(rate), quality) != 0) {
        vorbis_info_clear(&vi);
        throw std::runtime_error("vorbis_encode_init_vbr failed");
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    // A fixed serial number instead of a random one keeps the output the same from run to run.
    ogg_stream_init(&os, 0x4F52);

    std::string out;
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    // Flushing here ends the page after the three header packets, because Vorbis audio must start
    // on a fresh page.
    ogg_page page;
    while (ogg_stream_flush(&os, &page) != 0) AppendPage(out, page);

    const size_t frames = samples.size() / channels;
    const size_t chunk = 1024;
    size_t done = 0;
    bool eos = false;
    while (!eos) {
        // 2500 frames go in as 1024, 1024 and 452. The next pass has n = 0, which tells the
        // encoder that the input has ended, so that it can finish its last blocks and mark the end
        // of the stream.
        const size_t n = std::min(chunk, frames - done);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            // The encoder wants one float array per channel, with values from -1 to just below 1,
            // so the samples are separated and divided by 32768.
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c) buf[c][i] = samples[(done + i) * channels + c] / 32768.0f;
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        }
        // A chunk may complete no block or several, so blocks are taken until none is ready, and
        // packets likewise. vorbis_analysis gets no packet to fill because the packets come from
        // the bitrate calls.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                // Small pages, so that tests can damage one in the middle.
                while (ogg_stream_flush(&os, &page) != 0) {
                    AppendPage(out, page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        if (n == 0 && !eos) {
            while (ogg_stream_flush(&os, &page) != 0) {
                AppendPage(out, page);
                if (ogg_page_eos(&page)) eos = true;
            }
            // Ends the loop after the pass with no input, even if no page carried the end mark.
            eos = true;
        }
    }
    // Cleared in the reverse order of setup, as the block refers to the dsp state and that to vi,
    // which must go last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

std::string MakeOggVorbis(int channels, uint32_t rate, uint32_t frames, double hz, float quality) {
    return EncodeOggVorbis(channels, rate, Tone(channels, rate, frames, hz), quality);
}

std::string FmtChunk(uint16_t channels, uint32_t rate, uint16_t bits) {
    std::string s;
    // Bytes per frame: 2 channels of 16 bits give 4, and at a rate of 44100 that makes 176400
    // bytes per second.
    const uint16_t align = static_cast<uint16_t>(channels * (bits / 8));
    AppendLe16(s, 1);
    AppendLe16(s, channels);
    AppendLe32(s, rate);
    AppendLe32(s, rate * align);
    AppendLe16(s, align);
    AppendLe16(s, bits);
    return s;
}

// Writes the chunks in the order given, without checking them. Each id must have four characters,
// as a shorter one is not padded and would shift all that follows.
std::string RiffWave(const std::vector<std::pair<std::string, std::string>>& chunks) {
    std::string body = "WAVE";
    for (const auto& [id, data] : chunks) {
        body += id.substr(0, 4);
        AppendLe32(body, static_cast<uint32_t>(data.size()));
        body += data;
        // An odd chunk gets a zero byte to keep the next one at an even offset. Its own size field
        // leaves that byte out, but the RIFF size counts it: 3 bytes of data have size 3 and take
        // up 4.
        if (data.size() & 1) body += '\0';
    }
    std::string out = "RIFF";
    AppendLe32(out, static_cast<uint32_t>(body.size()));
    return out + body;
}

std::string MakeWave(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t frames, double hz) {
    std::string data;
    for (uint32_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            const int16_t v = ToneSample(i, c, rate, hz);
            // 8-bit wave samples are unsigned with silence at 128, so 8192 becomes 32 + 128 = 160
            // and -8192 becomes 96. Any other value of bits writes 16-bit samples, so bits should
            // be 8 or 16.
            if (bits == 8)
                data += static_cast<char>((v >> 8) + 128);
            else
                AppendLe16(data, static_cast<uint16_t>(v));
        }
    }
    return RiffWave({{"fmt ", FmtChunk(channels, rate, bits)}, {"data", data}});
}

}  // namespace soundgen
