// File access of the tag area: positioned reads and the atomic replace that
// every write goes through.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vbmp3::tags {

// A file opened for reading. Reads past the end return what exists.
class InputFile {
  public:
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool ok() const { return fd_ >= 0; }
    int64_t size() const { return size_; }
    std::string Read(int64_t offset, int64_t length) const;
    std::string ReadAll() const { return Read(0, size_); }
    // Starts fetching a range that will be read soon (no waiting).
    void Prefetch(int64_t offset, int64_t length) const;

  private:
    int fd_ = -1;
    int64_t size_ = 0;
};

// The whole file's bytes into *out for a rewrite in memory; false when it
// cannot be opened, is larger than 2 GiB or is not read whole.
bool ReadWholeFile(const std::string& path, std::string* out);

// Whether a write to path may be attempted: a regular file (symbolic links
// followed) that carries at least one write permission bit and that this
// process may write. A file without any write bit counts as read-only even
// for root.
bool IsWritableFile(const std::string& path);

// Replaces the file at path by the concatenation of parts: written to a new
// file in the same folder, flushed to disk, given the original's permission
// bits (and owner where allowed), then renamed over the original (the target
// of a symbolic link). On any failure (read-only file, full disk, missing
// folder rights) the original is untouched, the new file removed, and the
// result is false.
bool AtomicReplace(const std::string& path, const std::vector<std::string_view>& parts);

}  // namespace vbmp3::tags
