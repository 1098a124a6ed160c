/*
 * Replaces or reads a whole file with POSIX calls. Write fills a temporary sibling, flushes and
 * closes it, renames it over the target and then flushes the folder. The order matters: the
 * target's name must not move to data that is not yet on disk. The hook is asked between these
 * steps, and a refusal ends the write as an I/O error there would. Failures come back as false or
 * nullopt, with a text if the caller gave a place for it.
 */
#include "platform/prefs/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tv {
namespace {

std::string Describe(const char* what, const std::filesystem::path& path, int err) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(err);
}

// write may take fewer bytes than asked: if it takes 4 of 10, the loop goes on with the other 6. A
// call interrupted by a signal is repeated, and size 0 succeeds without a call.
bool WriteAll(int fd, const char* data, size_t size, int* err) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            *err = errno;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// A rename changes the folder's entries, so the folder itself must be flushed for it to last
// through a power loss. An empty folder means the path was a bare file name, hence the current
// directory.
bool SyncFolder(const std::filesystem::path& folder, int* err) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *err = errno;
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    if (!ok) {
        *err = errno;
    }
    ::close(fd);
    return ok;
}

} // namespace

const char* SaveStageName(SaveStage stage) {
    switch (stage) {
    case SaveStage::TempOpened:
        return "temp-opened";
    case SaveStage::HalfWritten:
        return "half-written";
    case SaveStage::Synced:
        return "synced";
    case SaveStage::Renamed:
        return "renamed";
    }
    return "?";
}

// Appends to the full name, so prefs.json gives prefs.json.tmp. It stays in the target's folder
// because rename cannot cross file systems. The name is fixed, so two writes to one path must not
// overlap.
std::filesystem::path AtomicFile::TempPathFor(const std::filesystem::path& path) {
    std::filesystem::path temp = path;
    temp += ".tmp";
    return temp;
}

bool AtomicFile::Write(const std::filesystem::path& path, std::string_view bytes, std::string* error,
                       const SaveHook& hook) {
    auto fail = [&](std::string message) {
        if (error) {
            *error = std::move(message);
        }
        return false;
    };
    const std::filesystem::path folder = path.parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            return fail("cannot create folder " + folder.string() + ": " + ec.message());
        }
    }
    const std::filesystem::path temp = TempPathFor(path);
    // O_TRUNC empties a leftover from an unfinished write. The target takes over this file's mode
    // with the rename.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return fail(Describe("cannot create", temp, errno));
    }
    // Callers build the message first, so its errno comes from the failed call and not from close
    // or unlink.
    auto abandon = [&](std::string message) {
        if (fd >= 0) {
            ::close(fd);
        }
        ::unlink(temp.c_str());
        return fail(std::move(message));
    };
    auto stage = [&](SaveStage s) { return !hook || hook(s); };

    int err = 0;
    // For 5 bytes the two parts are 2 and 3; for 1 byte they are 0 and 1.
    const size_t half = bytes.size() / 2;
    if (!stage(SaveStage::TempOpened)) {
        return abandon(std::string("stopped at ") + SaveStageName(SaveStage::TempOpened));
    }
    if (!WriteAll(fd, bytes.data(), half, &err)) {
        return abandon(Describe("cannot write", temp, err));
    }
    if (!stage(SaveStage::HalfWritten)) {
        return abandon(std::string("stopped at ") + SaveStageName(SaveStage::HalfWritten));
    }
    if (!WriteAll(fd, bytes.data() + half, bytes.size() - half, &err)) {
        return abandon(Describe("cannot write", temp, err));
    }
    if (::fsync(fd) != 0) {
        return abandon(Describe("cannot flush", temp, errno));
    }
    int closed = ::close(fd);
    // Linux releases the descriptor even when close fails, so abandon must not close it again.
    fd = -1;
    if (closed != 0) {
        return abandon(Describe("cannot close", temp, errno));
    }
    if (!stage(SaveStage::Synced)) {
        return abandon(std::string("stopped at ") + SaveStageName(SaveStage::Synced));
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        return abandon(Describe("cannot replace", path, errno));
    }
    // From here the new file is in place; a failure only means the rename may not be durable yet.
    if (!stage(SaveStage::Renamed)) {
        // Uses fail, not abandon: the descriptor is closed and the temporary name no longer
        // exists.
        return fail(std::string("stopped at ") + SaveStageName(SaveStage::Renamed));
    }
    if (!SyncFolder(folder, &err)) {
        return fail(Describe("cannot flush folder", folder, err));
    }
    return true;
}

// An empty file gives an empty string, not nullopt. An error part way through drops what was
// already gathered.
std::optional<std::string> AtomicFile::Read(const std::filesystem::path& path, std::string* error,
                                            bool* missing) {
    if (missing) {
        *missing = false;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // ENOENT also covers a missing folder on the way to the file.
        if (errno == ENOENT && missing) {
            *missing = true;
        }
        if (error) {
            *error = Describe("cannot open", path, errno);
        }
        return std::nullopt;
    }
    std::string data;
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (error) {
                *error = Describe("cannot read", path, errno);
            }
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        data.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return data;
}

} // namespace tv
