// TCP byte stream over POSIX sockets.
#include "bio.h"
#include "trace.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {
// Moves n bytes with op (send or recv); false when a call moved nothing or failed.
template <class Op> bool transferAll(int n, Op op)
{
    // Each call gets the offset already moved and the count still left, so a short send or recv
    // carries on where the last one stopped. A return of zero, such as recv after the peer has
    // closed, ends the loop as a failure instead of retrying.
    int done = 0;
    while (done < n) {
        const ssize_t moved = op(done, n - done);
        if (moved <= 0) return false;
        done += static_cast<int>(moved);
    }
    return true;
}
}  // namespace

// Wraps a socket that is already connected, for example one from Accept(). It is ready at once and
// is closed by the destructor.
USock::USock(SOCKET s) : m_Sock(s), owned(true), ready(true)
{
    TRACE(m_Sock);
}

// Listens for IPv4 connections on every local address at the given port. SO_REUSEADDR is set
// before bind so that a recently used port can be bound again.
USock::USock(int port) : owned(true)
{
    m_Sock = SOCKET(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    const int on = 1;
    setsockopt(m_Sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    // If socket, bind or listen fails, the socket is closed and its fields are reset here, and the
    // constructor throws a string literal.
    if (m_Sock < 0 || ::bind(m_Sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        TRACE("bind error");
        if (m_Sock >= 0) ::close(m_Sock);
        m_Sock = SOCKET(0);
        owned = false;
        throw "bind error";
    }
    // With a backlog of 1, only one pending connection waits to be accepted.
    if (::listen(m_Sock, 1) != 0) {
        TRACE("listen error");
        ::close(m_Sock);
        m_Sock = SOCKET(0);
        owned = false;
        throw "listen error";
    }
    ready = true;
}

// A null host means localhost. A dotted numeric address is parsed directly; any other name is
// resolved to its first IPv4 address. On failure nothing is thrown: ready stays false, so read,
// write and the send and receive calls do nothing.
USock::USock(const char* host, int port) : owned(true), ready(false)
{
    m_Sock = SOCKET(0);
    in_addr_t address = INADDR_NONE;
    const char* name = host ? host : "localhost";
    in_addr numeric{};
    if (inet_aton(name, &numeric) != 0) {
        address = numeric.s_addr;
    } else {
        hostent* entry = gethostbyname(name);
        if (!entry || entry->h_addrtype != AF_INET || !entry->h_addr_list[0]) {
            std::fprintf(stderr, "!phostent error\n");
            return;
        }
        // The address is in network order, so b[0] is its first octet.
        const auto* b = reinterpret_cast<const unsigned char*>(entry->h_addr_list[0]);
        std::printf("Your Server is %s %d.%d.%d.%d\n", entry->h_name, b[0], b[1], b[2], b[3]);
        std::fflush(stdout);
        std::memcpy(&address, entry->h_addr_list[0], sizeof address);
    }
    m_Sock = SOCKET(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = address;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    const int res = m_Sock < 0 ? -1 : ::connect(m_Sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    TRACE(res);
    if (res == 0) {
        ready = true;
        return;
    }
    if (m_Sock > 0) ::close(m_Sock);
    m_Sock = SOCKET(0);
    std::fprintf(stderr, "Connect Error\n");
}

// Closes only a socket this object owns and that was opened successfully.
USock::~USock()
{
    TRACE("go close socket");
    TRACE(m_Sock);
    if (owned && m_Sock > 0) ::close(m_Sock);
}

// MSG_NOSIGNAL makes a write to a closed peer fail with an error instead of raising SIGPIPE. A
// failed or zero-byte send throws.
void USock::write(const char* data, int n)
{
    if (!ready) return;
    if (n < 0) throw "write error";
    if (!transferAll(n, [&](int at, int left) { return ::send(m_Sock, data + at, left, MSG_NOSIGNAL); }))
        throw "write error";
}

// Blocks until all n bytes arrive. If the peer closes first, it throws.
void USock::read(char* data, int n)
{
    if (!ready) return;
    if (n < 0) throw "read error";
    if (!transferAll(n, [&](int at, int left) { return ::recv(m_Sock, data + at, left, 0); }))
        throw "read error";
}

// The accepted socket is returned, or a negative value on failure. This object does not own it.
SOCKET USock::Accept()
{
    const SOCKET s = SOCKET(::accept(m_Sock, nullptr, nullptr));
    TRACE("accept income");
    return s;
}

// Returns n on success and -1 on failure or negative n. When not ready it returns 0, the same as a
// successful read of zero bytes.
int USock::recvAll(char* buffer, int n)
{
    if (!ready) return 0;
    if (n < 0) return -1;
    return transferAll(n, [&](int at, int left) { return ::recv(m_Sock, buffer + at, left, 0); }) ? n : -1;
}

int USock::sendAll(const char* data, int n)
{
    if (!ready) return 0;
    if (n < 0) return -1;
    return transferAll(n, [&](int at, int left) { return ::send(m_Sock, data + at, left, MSG_NOSIGNAL); }) ? n
                                                                                                       : -1;
}

// The frame is a 4-byte byte count in host order followed by the raw shorts; count 3 sends 6 and
// then 6 bytes. The count limit keeps count*2 inside int32. If the header fails, the payload is
// skipped, and nothing is reported.
void USock::sendShorts(const short* values, int count)
{
    if (!ready || count < 0 || count > INT32_MAX / 2) return;
    const int32_t bytes = count * 2;
    if (sendAll(reinterpret_cast<const char*>(&bytes), 4) != 4) return;
    sendAll(reinterpret_cast<const char*>(values), bytes);
}

// The frame length includes the terminating NUL: "abc" sends 4 and then a, b, c and NUL. Empty
// strings, and strings of 255 characters or more, are dropped silently.
void USock::sendString(const char* text)
{
    if (!text || !ready) return;
    const size_t length = std::strlen(text);
    if (length == 0 || length >= 255) return;
    const int32_t total = static_cast<int32_t>(length + 1);
    if (sendAll(reinterpret_cast<const char*>(&total), 4) != 4) return;
    sendAll(text, total);
}
