#pragma once
#include <cstdint>
#include <string>

// Fields of the files the program reads and writes (archive indexes, wave
// chunks, picture headers, saves) are little-endian. These read and write
// them byte by byte, so neither the address's alignment nor the processor's
// byte order matters.

inline uint16_t ReadLe16(const void* at) {
    const auto* p = static_cast<const uint8_t*>(at);
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t ReadLe32(const void* at) {
    const auto* p = static_cast<const uint8_t*>(at);
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

inline uint64_t ReadLe64(const void* at) {
    const auto* p = static_cast<const uint8_t*>(at);
    return uint64_t{ReadLe32(p)} | (uint64_t{ReadLe32(p + 4)} << 32);
}

inline void WriteLe16(void* at, uint16_t v) {
    auto* p = static_cast<uint8_t*>(at);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline void WriteLe32(void* at, uint32_t v) {
    auto* p = static_cast<uint8_t*>(at);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The same at the end of a file being built in memory.
inline void AppendLe16(std::string& out, uint16_t v) {
    out.resize(out.size() + 2);
    WriteLe16(out.data() + out.size() - 2, v);
}

inline void AppendLe32(std::string& out, uint32_t v) {
    out.resize(out.size() + 4);
    WriteLe32(out.data() + out.size() - 4, v);
}
