#pragma once
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "foundation/Archive.h"
#include "foundation/ExceptionHandle.h"
#include "support/TestText.h"
#include "tools/saf/SafWriter.h"

// Bytes that differ from entry to entry, so that a mix-up shows.
inline std::string Pattern(size_t size, unsigned seed) {
    std::string s(size, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        s[i] = static_cast<char>('a' + (x >> 16) % 7);  // compresses well, never constant
    }
    return s;
}

inline std::string Deflated(const std::string& data) {
    return saf::Deflate(data);
}

inline std::string AsString(const ArchiveBuffer& b, uint32_t size) {
    return std::string(reinterpret_cast<const char*>(b.get()), size);
}

// Loads an entry whole and returns it as a string (throws like LoadArchiveEntry).
inline std::string Load(Archive* a, const std::string& path) {
    uint32_t size = 0;
    ArchiveBuffer b = LoadArchiveEntry(a, path.c_str(), &size);
    return AsString(b, size);
}

// The message of the ExceptionHandle that f throws, or "(nothing thrown)".
template <class F>
std::string ThrownMessage(F&& f) {
    try {
        f();
    } catch (const ExceptionHandle& e) {
        return e.Message;
    }
    return "(nothing thrown)";
}

using ArchivePtr = RefPtr<Archive>;

// UTF-8 bytes, for names on disk.
inline std::string Utf8(std::u8string_view s) {
    return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}
