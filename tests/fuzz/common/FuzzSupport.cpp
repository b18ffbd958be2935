#include "common/FuzzSupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "host/DebugSink.h"
#include "host/Display.h"
#include "host/MessageBoxHost.h"
#include "host/headless/HeadlessDisplay.h"

namespace fuzz {

namespace {

class SilentSink : public host::DebugSink {
public:
    void Write(const char*) override {}
};

class SilentBoxes : public host::MessageBoxHost {
public:
    int Show(const char*, const char*, uint32_t flags) override { return host::DefaultAnswer(flags); }
};

class MemoryByteSource : public RefCounted<ByteSource> {
public:
    explicit MemoryByteSource(std::string_view bytes) : bytes_(bytes) {}
    // Open and Close only move back to the start.
    int Open(const char*) override {
        position_ = 0;
        return 1;
    }
    int Close() override {
        position_ = 0;
        return 1;
    }
    size_t Read(void* destination, size_t n) override {
        if (position_ >= bytes_.size()) return 0;
        const size_t got = std::min(n, bytes_.size() - position_);
        std::memcpy(destination, bytes_.data() + position_, got);
        position_ += got;
        return got;
    }
    int64_t Seek(int64_t offset, int origin) override {
        const auto size = static_cast<int64_t>(bytes_.size());
        const int64_t base = origin == 0 ? 0 : origin == 1 ? static_cast<int64_t>(position_) : size;
        if (origin < 0 || origin > 2 || offset > size || offset < -size || base + offset < 0 || base + offset > size)
            return -1;
        position_ = static_cast<size_t>(base + offset);
        return base + offset;
    }
    int64_t Tell() override { return static_cast<int64_t>(position_); }
    uint64_t GetSize() override { return bytes_.size(); }

private:
    std::string_view bytes_;
    size_t position_ = 0;
};

std::string& TempPath() {
    static std::string path;
    return path;
}

void RemoveTempDir() {
    std::error_code ec;
    if (!TempPath().empty()) std::filesystem::remove_all(TempPath(), ec);
}

}  // namespace

void QuietProcess() {
    static bool done = false;
    if (done) return;
    done = true;
    static SilentSink sink;
    static SilentBoxes boxes;
    static host::HeadlessDisplay display;
    host::SetDebugSink(&sink);
    host::SetMessageBoxHost(&boxes);
    host::SetDisplay(&display);
}

const std::string& TempDir() {
    std::string& path = TempPath();
    if (path.empty()) {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/orvella-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) Finding("cannot make a temporary directory from %s", pattern.c_str());
        path = pattern;
        std::atexit(RemoveTempDir);
    }
    return path;
}

void WriteFile(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) Finding("cannot write %s", path.c_str());
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) Finding("cannot write %s", path.c_str());
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

void Finding(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::fputs("FINDING: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
    std::abort();
}

ByteSource* NewMemoryByteSource(std::string_view bytes) {
    return new MemoryByteSource(bytes);
}

}  // namespace fuzz
