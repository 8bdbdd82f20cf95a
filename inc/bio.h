// Byte streams for value-tree blocks: files and TCP sockets.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>

class WholeFileWriter;

class BIO {
public:
    virtual void write(const char* data, int n);
    virtual void read(char* data, int n);
    virtual ~BIO();
    // False once a transfer came up short, where the stream can tell.
    virtual bool good() const { return true; }
    // Bytes left to read, or -1 when the stream cannot tell.
    virtual int64_t remaining() const { return -1; }
};

// A file read, or written whole or not at all (see whole_file_writer.h).
class BIOfs : public BIO {
public:
    BIOfs(const char* path, bool writing);
    // Writing: puts the file in place as close() does, unless an exception is
    // passing; then the file is dropped and an earlier one kept.
    ~BIOfs() override;
    BIOfs(const BIOfs&) = delete;
    BIOfs& operator=(const BIOfs&) = delete;

    void write(const char* data, int n) override;
    void read(char* data, int n) override;
    bool good() const override;
    int64_t remaining() const override;
    // Writing: true when the file now holds every byte written; otherwise the
    // reason is on standard error and an earlier file is kept.
    bool close();

private:
    std::unique_ptr<std::ifstream> in;
    std::unique_ptr<WholeFileWriter> out;
    bool writing;
    int exceptionsAtStart_;
    int64_t size_ = -1;  // file size when reading
    int64_t pos_ = 0;
};

// A socket descriptor, distinct from int so that the port constructor stays apart.
enum SOCKET : int {};
constexpr SOCKET INVALID_SOCKET = SOCKET(-1);

class USock : public BIO {
public:
    explicit USock(SOCKET s);
    explicit USock(int port);
    USock(const char* host, int port);
    ~USock() override;
    USock(const USock&) = delete;
    USock& operator=(const USock&) = delete;

    void write(const char* data, int n) override;
    void read(char* data, int n) override;

    SOCKET Accept();
    int recvAll(char* buffer, int n);
    int sendAll(const char* data, int n);
    void sendShorts(const short* values, int count);
    void sendString(const char* text);

    bool isReady() const { return ready; }
    SOCKET socket() const { return m_Sock; }

private:
    SOCKET m_Sock = SOCKET(0);
    bool owned = true;
    bool ready = false;
};
