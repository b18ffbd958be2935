#include "sound/VorbisHeaderCheck.h"

#include <ogg/ogg.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "foundation/Cp932.h"
#include "foundation/LittleEndian.h"

namespace {

constexpr long kCodebookSync = 0x564342;  // "BCV", read as 24 bits
constexpr int kHeaderPackets = 3;
// The packet types of the identification, comment and setup headers.
constexpr unsigned char kHeaderTypes[kHeaderPackets] = {1, 3, 5};
constexpr size_t kMagicBytes = 7;  // the type byte and "vorbis"
constexpr long kReadChunk = 4096;
// The bits of dimensions and entries together that libvorbis takes at the most.
constexpr int kMaxBookBits = 24;

// Bits needed for x (0 for 0), as the format's ilog.
int ILog(uint32_t x) {
    int bits = 0;
    while (x) {
        ++bits;
        x >>= 1;
    }
    return bits;
}

// Whether base^dimensions <= entries, without overflow.
bool PowerFits(uint64_t base, uint32_t dimensions, uint64_t entries) {
    uint64_t product = 1;
    for (uint32_t i = 0; i < dimensions; ++i) {
        product *= base;
        if (product > entries) return false;
        if (base <= 1) break;  // the product no longer changes
    }
    return true;
}

// The format's lookup1_values: the greatest r with r^dimensions <= entries.
uint64_t Lookup1Values(uint32_t entries, uint32_t dimensions) {
    auto r = static_cast<uint64_t>(std::floor(std::pow(static_cast<double>(entries), 1.0 / dimensions)));
    while (r > 0 && !PowerFits(r, dimensions, entries)) --r;
    while (PowerFits(r + 1, dimensions, entries)) ++r;
    return r;
}

// The codewords of a codebook as the format assigns them: each used entry, in
// order, takes the lowest free codeword of its length. libvorbis refuses a
// length list that overfills the tree, or leaves codewords free (except the
// lone codeword of a one-entry book), only when it builds its decoder, and
// it gives up halfway: that first read fails, and the next one runs on the
// half-built books and divides by the dimension of a cleared one.
class CodewordTree {
public:
    // Takes a codeword of length 1 to 32; false when none is left.
    bool Add(int length) {
        // The next free codeword of a length longer than any taken so far is
        // that of the longest length, shifted: kept only from here on.
        for (; longest_ < length; ++longest_) next_[longest_ + 1] = longest_ ? next_[longest_] << 1 : 0;
        uint32_t entry = next_[length];
        if (length < 32 && (entry >> length)) return false;
        ++used_;
        // The next free codeword of each length up the tree, then of each
        // longer length below the one just taken.
        for (int j = length; j > 0; --j) {
            if (next_[j] & 1) {
                next_[j] = j == 1 ? next_[1] + 1 : next_[j - 1] << 1;
                break;
            }
            ++next_[j];
        }
        for (int j = length + 1; j <= longest_; ++j) {
            if ((next_[j] >> 1) != entry) break;
            entry = next_[j];
            next_[j] = next_[j - 1] << 1;
        }
        return true;
    }
    // Whether no codeword is left free.
    bool Full() const {
        const uint32_t next2 = longest_ >= 2 ? next_[2] : next_[1] << 1;
        if (used_ == 1 && next2 == 2) return true;  // a single entry of length 1
        for (int i = 1; i <= longest_; ++i)
            if (next_[i] & (0xFFFFFFFFu >> (32 - i))) return false;
        return true;
    }
    long Used() const { return used_; }

private:
    uint32_t next_[33] = {};
    int longest_ = 0;
    long used_ = 0;
};

// The setup packet read bit by bit, first bit lowest, as the format packs it.
// (oggpack_read does the same, but a call per field through the library
// costs more than the walk.)
class SetupBits {
public:
    SetupBits(const unsigned char* packet, size_t bytes) : p_(packet), bytes_(bytes), total_(uint64_t{bytes} * 8) {}
    // The next n bits (n <= 32), or -1 once the packet has run out.
    long Read(int n) {
        if (position_ + static_cast<uint64_t>(n) > total_) {
            position_ = total_ + 1;  // every later read fails too
            return -1;
        }
        const size_t first = static_cast<size_t>(position_ >> 3);
        uint64_t v = 0;
        if (first + sizeof v <= bytes_)
            v = ReadLe64(p_ + first);
        else
            for (size_t i = 0; first + i < bytes_; ++i) v |= uint64_t{p_[first + i]} << (8 * i);
        v >>= position_ & 7;
        position_ += static_cast<uint64_t>(n);
        return static_cast<long>(v & ((uint64_t{1} << n) - 1));
    }
    // Steps over n bits; false when they run past the end.
    bool Skip(uint64_t n) {
        if (position_ > total_ || n > total_ - position_) return false;
        position_ += n;
        return true;
    }

private:
    const unsigned char* p_;
    size_t bytes_;
    uint64_t total_;
    uint64_t position_ = 0;
};

std::string CodebookFault(int index, const char* what) {
    return cp932::Format("Vorbis のセットアップヘッダ: コードブック %d %s", index, what);
}

// One codebook; empty when it holds up.
std::string WalkCodebook(SetupBits& bits, int index) {
    const char* const pastTheEnd = "がパケットの外まで続いています";
    const char* const overfull = "の符号長が符号木からあふれています";
    if (bits.Read(24) != kCodebookSync) return CodebookFault(index, "の同期パターンがありません");
    const long dimensions = bits.Read(16);
    const long entries = bits.Read(24);
    if (dimensions < 0 || entries < 0) return CodebookFault(index, pastTheEnd);
    if (dimensions == 0) return CodebookFault(index, "の次元が 0 です");
    // libvorbis refuses larger books when it opens the stream; refused here
    // too, their walk is never longer than its own.
    if (ILog(static_cast<uint32_t>(dimensions)) + ILog(static_cast<uint32_t>(entries)) > kMaxBookBits)
        return CodebookFault(index, "が大きすぎます");
    CodewordTree tree;
    const long ordered = bits.Read(1);
    if (ordered < 0) return CodebookFault(index, pastTheEnd);
    if (!ordered) {
        const long sparse = bits.Read(1);
        if (sparse < 0) return CodebookFault(index, pastTheEnd);
        for (long e = 0; e < entries; ++e) {
            const long used = sparse ? bits.Read(1) : 1;
            if (used < 0) return CodebookFault(index, pastTheEnd);
            if (!used) continue;
            const long length = bits.Read(5);
            if (length < 0) return CodebookFault(index, pastTheEnd);
            if (!tree.Add(static_cast<int>(length) + 1)) return CodebookFault(index, overfull);
        }
    } else {
        long length = bits.Read(5);
        if (length < 0) return CodebookFault(index, pastTheEnd);
        for (long current = 0; current < entries; ++length) {
            const long number = bits.Read(ILog(static_cast<uint32_t>(entries - current)));
            if (number < 0) return CodebookFault(index, pastTheEnd);
            current += number;
            if (current > entries) return CodebookFault(index, "の長さが項目の数を超えています");
            if (number > 0 && length + 1 > 32) return CodebookFault(index, overfull);
            for (long k = 0; k < number; ++k)
                if (!tree.Add(static_cast<int>(length) + 1)) return CodebookFault(index, overfull);
        }
    }
    if (tree.Used() > 0 && !tree.Full()) return CodebookFault(index, "の符号長では符号木が埋まりません");
    const long lookup = bits.Read(4);
    if (lookup < 0) return CodebookFault(index, pastTheEnd);
    if (lookup == 0) return {};
    if (lookup > 2) return CodebookFault(index, "の参照型が不明です");
    bits.Read(32);  // minimum value
    bits.Read(32);  // delta value
    const long valueBits = bits.Read(4);
    const long sequence = bits.Read(1);
    if (valueBits < 0 || sequence < 0) return CodebookFault(index, pastTheEnd);
    const uint64_t values = lookup == 1
                                ? Lookup1Values(static_cast<uint32_t>(entries), static_cast<uint32_t>(dimensions))
                                : static_cast<uint64_t>(entries) * static_cast<uint64_t>(dimensions);
    if (!bits.Skip(values * static_cast<uint64_t>(valueBits + 1))) return CodebookFault(index, pastTheEnd);
    return {};
}

bool HasMagic(const unsigned char* packet, long bytes, unsigned char type) {
    return bytes >= static_cast<long>(kMagicBytes) && packet[0] == type && std::memcmp(packet + 1, "vorbis", 6) == 0;
}

// libogg's reading state, cleared however the check ends.
struct OggReader {
    ogg_sync_state sync;
    ogg_stream_state stream;
    bool streamChosen = false;

    OggReader() { ogg_sync_init(&sync); }
    ~OggReader() {
        if (streamChosen) ogg_stream_clear(&stream);
        ogg_sync_clear(&sync);
    }
    OggReader(const OggReader&) = delete;
    OggReader& operator=(const OggReader&) = delete;
};

const char* const kHeaderNames[kHeaderPackets] = {"識別ヘッダ", "コメントヘッダ", "セットアップヘッダ"};

std::string ReadAndCheck(ByteSource* source) {
    OggReader ogg;
    int packets = 0;
    while (packets < kHeaderPackets) {
        if (ogg.streamChosen) {
            ogg_packet packet;
            const int got = ogg_stream_packetout(&ogg.stream, &packet);
            if (got < 0) return cp932::Format("Vorbis の%sが欠けています", kHeaderNames[packets]);
            if (got > 0) {
                if (!HasMagic(packet.packet, packet.bytes, kHeaderTypes[packets]))
                    return cp932::Format("Vorbis の%sが壊れています", kHeaderNames[packets]);
                if (packets == kHeaderPackets - 1) {
                    std::string fault = CheckVorbisSetup(packet.packet, static_cast<size_t>(packet.bytes));
                    if (!fault.empty()) return fault;
                }
                ++packets;
                continue;
            }
        }
        ogg_page page;
        const int paged = ogg_sync_pageout(&ogg.sync, &page);
        if (paged < 0) continue;  // bytes skipped to the next page, as libvorbisfile does
        if (paged > 0) {
            if (!ogg.streamChosen) {
                // The Vorbis stream is the first that starts with an
                // identification header; other streams beside it are passed over.
                if (!ogg_page_bos(&page)) return "Vorbis のストリームがありません";
                if (!HasMagic(page.body, page.body_len, kHeaderTypes[0])) continue;
                ogg_stream_init(&ogg.stream, ogg_page_serialno(&page));
                ogg.streamChosen = true;
            }
            ogg_stream_pagein(&ogg.stream, &page);  // pages of other streams are refused
            continue;
        }
        char* buffer = ogg_sync_buffer(&ogg.sync, kReadChunk);
        const size_t read = buffer ? source->Read(buffer, kReadChunk) : 0;
        if (read == 0) return "Vorbis のヘッダがそろう前にデータが終わっています";
        ogg_sync_wrote(&ogg.sync, static_cast<long>(read));
    }
    return {};
}

}  // namespace

std::string CheckVorbisSetup(const unsigned char* packet, size_t bytes) {
    if (!packet || bytes <= kMagicBytes ||
        !HasMagic(packet, static_cast<long>(bytes), kHeaderTypes[kHeaderPackets - 1]))
        return "Vorbis のセットアップヘッダが壊れています";
    SetupBits bits(packet, bytes);
    bits.Skip(kMagicBytes * 8);
    const long count = bits.Read(8) + 1;
    for (int i = 0; i < count; ++i) {
        std::string fault = WalkCodebook(bits, i);
        if (!fault.empty()) return fault;
    }
    return {};
}

std::string CheckVorbisHeaders(ByteSource* source) {
    const int64_t start = source->Tell();
    std::string fault = ReadAndCheck(source);
    if (source->Seek(start, 0) != start && fault.empty()) fault = "Vorbis のストリームの先頭に戻れません";
    return fault;
}
