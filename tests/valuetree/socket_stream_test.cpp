// USock over TCP on 127.0.0.1: framing helpers, value-tree blocks both ways,
// and the failure paths.
#include "bio.h"
#include "test_support.h"
#include "value_tree.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <future>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A port that was free a moment ago (the kernel's pick for port 0).
int likelyFreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// A listening USock; retries a few ports when one is taken meanwhile.
std::unique_ptr<USock> listenSomewhere(int& port)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        port = likelyFreePort();
        try {
            return std::make_unique<USock>(port);
        } catch (const char*) {
        }
    }
    return nullptr;
}

// Reads one length-prefixed message.
std::vector<char> recvMessage(USock& s)
{
    int32_t length = 0;
    s.read(reinterpret_cast<char*>(&length), 4);
    std::vector<char> body(static_cast<size_t>(length));
    s.read(body.data(), length);
    return body;
}

varRef sampleTree()
{
    varRef r;
    r.create(tNameSpace);
    r.add("name", std::string("over the wire"));
    r.add("vert", cArray(tFloat, 3, 50000, 1));
    r["vert"].rCa().ptr<float>()[149999] = 2.5f;
    return r;
}

class SocketTest : public testing::Test {
protected:
    void SetUp() override
    {
        server = listenSomewhere(port);
        ASSERT_NE(server, nullptr);
        ASSERT_TRUE(server->isReady());
    }
    // Accepts the connection a client made (the kernel completes it before
    // accept) and runs `serve` on it in a second thread. USock writes trace
    // lines to std::cout, so the sockets are made and closed on this thread
    // alone; the second thread only reads and writes. The caller keeps the
    // future declared before its client: should the test stop early, the
    // client closes first, which ends `serve`, and then the future waits.
    std::future<void> serveOne(std::function<void(USock&)> serve)
    {
        connection = std::make_unique<USock>(server->Accept());
        return std::async(std::launch::async, [c = connection.get(), serve] { serve(*c); });
    }
    // Waits for the second thread and closes the accepted connection.
    void closeServed(std::future<void>& served)
    {
        served.get();
        connection.reset();
    }
    int port = 0;
    std::unique_ptr<USock> server;
    std::unique_ptr<USock> connection;
};

TEST_F(SocketTest, FramedMessagesAndTreesBothWays)
{
    std::vector<std::vector<char>> messages;
    varRef received;
    std::future<void> done;
    USock client("127.0.0.1", port);
    ASSERT_TRUE(client.isReady());
    done = serveOne([&](USock& c) {
        messages.push_back(recvMessage(c));
        messages.push_back(recvMessage(c));
        messages.push_back(recvMessage(c));
        received.read(c);
        sampleTree().write(c);
    });
    client.sendString("hello");
    const short values[3] = {1, -2, 300};
    client.sendShorts(values, 3);
    client.sendString(std::string(254, 'x').c_str());
    client.sendString(std::string(255, 'y').c_str());  // too long: nothing sent
    client.sendString("");                             // nothing sent
    client.sendString(nullptr);                        // nothing sent
    sampleTree().write(client);
    varRef back;
    back.read(client);
    closeServed(done);

    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], (std::vector<char>{'h', 'e', 'l', 'l', 'o', '\0'}));
    ASSERT_EQ(messages[1].size(), 6u);
    short got[3];
    std::memcpy(got, messages[1].data(), 6);
    EXPECT_EQ(got[0], 1);
    EXPECT_EQ(got[1], -2);
    EXPECT_EQ(got[2], 300);
    EXPECT_EQ(messages[2].size(), 255u);
    EXPECT_EQ(messages[2].back(), '\0');
    EXPECT_EQ(received["name"].rString(), "over the wire");
    EXPECT_EQ(received["vert"].rCa().ptr<float>()[149999], 2.5f);
    EXPECT_EQ(back["vert"].rCa().ptr<float>()[149999], 2.5f);
}

TEST_F(SocketTest, CountsAndClosedPeer)
{
    std::future<void> done;
    USock client("127.0.0.1", port);
    ASSERT_TRUE(client.isReady());
    done = serveOne([](USock& c) {
        char four[4];
        c.read(four, 4);
        c.write("pong", 4);
    });
    client.write("x", 0);  // nothing sent
    EXPECT_EQ(thrownText([&] { client.write("x", -1); }), "write error");
    EXPECT_EQ(client.sendAll("x", -1), -1);
    EXPECT_EQ(client.recvAll(nullptr, -1), -1);
    EXPECT_EQ(client.sendAll("", 0), 0);
    EXPECT_EQ(client.sendAll("ping", 4), 4);
    char reply[4];
    EXPECT_EQ(client.recvAll(reply, 4), 4);
    EXPECT_EQ(std::string(reply, 4), "pong");
    closeServed(done);  // the server side is closed now

    char more[8];
    EXPECT_EQ(client.recvAll(more, 8), -1);
    EXPECT_EQ(thrownText([&] { client.read(more, 8); }), "read error");
}

TEST_F(SocketTest, TraceLinesOfConnectAcceptAdoptAndClose)
{
    // The kernel completes the connection before accept, so one thread will do.
    const auto traced = [](long value, const std::string& text) {
        std::ostringstream line;
        line << std::setw(15) << value << " " << text << "\n";
        return line.str();
    };
    const std::string closing = "go close socket \"go close socket\"\n";
    CaptureCout cout;
    std::string expected;
    {
        USock client("127.0.0.1", port);
        ASSERT_TRUE(client.isReady());
        expected += traced(0, "res");
        const SOCKET accepted = server->Accept();
        ASSERT_GT(int(accepted), 0);
        expected += "  accept income \"accept income\"\n";
        {
            USock connection(accepted);
            EXPECT_TRUE(connection.isReady());
            expected += traced(accepted, "m_Sock");
        }
        expected += closing + traced(accepted, "m_Sock");
        expected += closing + traced(client.socket(), "m_Sock");
    }
    EXPECT_EQ(cout.text(), expected);
}

TEST_F(SocketTest, SecondServerOnTheSamePortIsABindError)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(thrownText([&] { USock second(port); }), "bind error");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "     bind error \"bind error\"\n");
}

TEST(SocketClient, RefusedConnectionIsReportedAndInert)
{
    const int port = likelyFreePort();  // nobody listens there
    CaptureCout cout;
    testing::internal::CaptureStderr();
    {
        USock client("127.0.0.1", port);
        EXPECT_FALSE(client.isReady());
        client.write("abc", 3);  // not ready: nothing happens
        char buffer[2] = {'a', 'b'};
        client.read(buffer, 2);
        EXPECT_EQ(buffer[0], 'a');
        EXPECT_EQ(client.recvAll(buffer, 2), 0);
        EXPECT_EQ(client.sendAll(buffer, 2), 0);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Connect Error\n");
    EXPECT_EQ(cout.text(), "             -1 res\ngo close socket \"go close socket\"\n              0 m_Sock\n");
}

TEST(SocketClient, UnknownHostIsReportedWithoutConnecting)
{
    CaptureCout cout;
    testing::internal::CaptureStderr();
    USock client("no-such-host.invalid", 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "!phostent error\n");
    EXPECT_FALSE(client.isReady());
    EXPECT_EQ(cout.text(), "") << "no connection attempt, so no res trace";
}

}  // namespace
