/*
 * Writes, reads, renames and removes files so that a failure is reported and a half-written file
 * does not appear under the real name. Ahead of the steps that change the disk, Allowed gives the
 * process-wide hook a chance to fail them, and such a failure takes the same path as a real one.
 * errno carries the reason to SetError, so it is passed on before a clean-up close or unlink can
 * overwrite it.
 */
#include "host/SafeFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace host {
namespace {

FileFaultHook faultHook;

// False, with errno set as an I/O error would, when the hook fails the step.
bool Allowed(FileStep step) {
    if (faultHook && faultHook(step)) {
        errno = EIO;
        return false;
    }
    return true;
}

void SetError(std::string* error, const std::string& what, const std::string& path, int err) {
    if (error) *error = what + " '" + path + "': " + std::strerror(err);
}

// "/d/a" gives "/d", "/a" gives "/" and a bare "a" gives ".".
std::string DirectoryOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// lstat does not follow links, so a link whose target is missing counts as existing too.
bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

}  // namespace

void SetFileFaultHook(FileFaultHook hook) {
    faultHook = std::move(hook);
}

bool WriteFileWhole(const std::string& path, const void* data, size_t size, std::string* error) {
    // Beside the target, since rename cannot cross file systems; the process id keeps two running
    // programs from sharing a temporary file.
    std::string temp = path + ".tmp" + std::to_string(static_cast<long>(getpid()));
    int fd = Allowed(FileStep::Create) ? open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644) : -1;
    if (fd < 0) {
        SetError(error, "cannot create", temp, errno);
        return false;
    }
    auto fail = [&](const char* what, int err) {
        SetError(error, what, temp, err);
        close(fd);
        unlink(temp.c_str());
        return false;
    };
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    while (left > 0) {
        ssize_t n = Allowed(FileStep::Write) ? write(fd, p, left) : -1;
        if (n < 0 && errno == EINTR) continue;
        // write may take only part: if 4 of 10 bytes go out, 6 are left for the next round. A
        // result of 0 sets no errno, so it is reported as a full disk.
        if (n <= 0) return fail("cannot write", n < 0 ? errno : ENOSPC);
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (!Allowed(FileStep::Flush) || fsync(fd) != 0) return fail("cannot flush", errno);
    // The descriptor is closed either way; the hook only decides the outcome.
    const int closed = close(fd);
    if (!Allowed(FileStep::Close) || closed != 0) {
        SetError(error, "cannot close", temp, errno);
        unlink(temp.c_str());
        return false;
    }
    if (!Allowed(FileStep::Rename) || rename(temp.c_str(), path.c_str()) != 0) {
        SetError(error, "cannot replace", path, errno);
        unlink(temp.c_str());
        return false;
    }
    // The rename itself reaches the disk with the directory.
    int dir = open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place here, so failing to flush the directory does not change the
    // result.
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

bool ReadFileWhole(const std::string& path, std::string& out) {
    out.clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    // fread gives 0 both at the end and on an error; ferror tells them apart. After an error out
    // keeps the bytes read so far.
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool RenameNoReplace(const std::string& from, const std::string& to, std::string* error) {
    // SetError puts quotes around its path, so this supplies the middle of 'a' to 'b'.
    const std::string both = from + "' to '" + to;
    if (!Allowed(FileStep::Rename)) {
        SetError(error, "cannot rename", both, errno);
        return false;
    }
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // A file system without the flag: look first, then rename.
    if (errno == EINVAL || errno == ENOSYS) {
        if (Exists(to)) {
            SetError(error, "cannot rename", both, EEXIST);
            return false;
        }
        if (rename(from.c_str(), to.c_str()) == 0) return true;
    }
    SetError(error, "cannot rename", both, errno);
    return false;
}

bool RemoveFile(const std::string& path, std::string* error) {
    if (Allowed(FileStep::Remove) && unlink(path.c_str()) == 0) return true;
    SetError(error, "cannot remove", path, errno);
    return false;
}

}  // namespace host
