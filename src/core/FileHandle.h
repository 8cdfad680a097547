#pragma once

#include <memory>

// An open file, closed with its last owner. A written document travels to the preview as one:
// the window reads the very file that was written, whatever its name in the folder leads to by
// then.
class FileHandle {
public:
    // Takes over the descriptor; a negative one holds nothing.
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle();
    FileHandle(const FileHandle &) = delete;
    FileHandle &operator=(const FileHandle &) = delete;

    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

using SharedFile = std::shared_ptr<const FileHandle>;
