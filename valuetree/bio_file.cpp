/*
 * BIOfs adapts BIO to a file: writes go through a WholeFileWriter and reads through a binary
 * ifstream whose length is measured at open, so remaining() can report size_ - pos_, with pos_
 * counting only the bytes actually read. The destructor commits a write only when no exception has
 * begun since construction, so a stream torn down by an unwinding throw is not committed.
 */
#include "bio.h"

#include <exception>

#include "whole_file_writer.h"

void BIO::write(const char*, int) {}
void BIO::read(char*, int) {}
BIO::~BIO() = default;

BIOfs::BIOfs(const char* path, bool writing_) : writing(writing_), exceptionsAtStart_(std::uncaught_exceptions())
{
    if (writing) {
        out = std::make_unique<WholeFileWriter>(path);
    } else {
        in = std::make_unique<std::ifstream>(path, std::ios::binary | std::ios::in);
        if (in->good()) {
            in->seekg(0, std::ios::end);
            size_ = static_cast<int64_t>(in->tellg());
            in->seekg(0, std::ios::beg);
            // -1 marks the length as unknown, and remaining() then returns -1 too.
            if (size_ < 0 || !in->good()) size_ = -1;
        }
    }
}

BIOfs::~BIOfs()
{
    if (!writing)
        in->close();
    else if (std::uncaught_exceptions() == exceptionsAtStart_)
        out->commit();
}

bool BIOfs::close() { return writing && out->commit(); }

void BIOfs::write(const char* data, int n)
{
    if (out && n > 0) out->write(data, size_t(n));
}

void BIOfs::read(char* data, int n)
{
    if (!in || n <= 0) return;
    in->read(data, n);
    pos_ += in->gcount();
}

bool BIOfs::good() const
{
    return writing ? !out->failed() : in->good();
}

int64_t BIOfs::remaining() const
{
    if (writing || size_ < 0) return -1;
    return size_ - pos_;
}
