/*
 * Gives the harnesses their process-wide surroundings and their way to report a failure. The
 * sinks, the display and the temporary directory are set up on first use and then kept for all
 * later inputs. File and directory errors end in Finding as well, so a harness never goes on with
 * an input that was not written whole.
 */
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
#include "tests/support/MemoryByteSource.h"

namespace fuzz {

namespace {

class SilentSink : public host::DebugSink {
public:
    void Write(const char*) override {}
};

class SilentBoxes : public host::MessageBoxHost {
public:
    // The answer is derived from the box's flags alone, so code that waits for a choice goes on at
    // once.
    int Show(const char*, const char*, uint32_t flags) override { return host::DefaultAnswer(flags); }
};

// Empty until TempDir has made the directory. The string is constructed before RemoveTempDir is
// registered with atexit, so the handler runs before the string is destroyed.
std::string& TempPath() {
    static std::string path;
    return path;
}

void RemoveTempDir() {
    // With an error code, a failed removal does not throw out of the exit handler.
    std::error_code ec;
    if (!TempPath().empty()) std::filesystem::remove_all(TempPath(), ec);
}

}  // namespace

void QuietProcess() {
    static bool done = false;
    if (done) return;
    done = true;
    // Static, because the host keeps using these objects after this function has returned.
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
        // mkdtemp replaces the six X in place, so the pattern holds the real path only after the
        // call.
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
    // write may take fewer bytes than it was offered, so the loop continues behind those already
    // written.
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
    // abort skips the atexit handlers, so the temporary directory stays behind after a finding.
    std::abort();
}

ByteSource* NewMemoryByteSource(std::string_view bytes) {
    return new MemoryByteSource(bytes);
}

}  // namespace fuzz
