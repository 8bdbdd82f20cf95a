// A file opened for reading by descriptor, closed with its owner.
#pragma once

#include <cstddef>
#include <string>

#include <sys/types.h>

class FileDescriptor {
public:
    // Opening never waits (a fifo put in the file's place fails a check after it).
    explicit FileDescriptor(const std::string& path);
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    int openError() const { return error_; }  // errno of a failed open

private:
    int fd_;
    int error_ = 0;
};

// Up to `bytes` from `offset`: fewer when the file ends first or cannot be read.
size_t readUpTo(int fd, char* to, size_t bytes, off_t offset);
