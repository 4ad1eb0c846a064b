// The run server's refusals: each ends the server with its reason before
// any run is made (the runs themselves are shown by the run_server.t
// transcripts beside the same runs started anew).
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "emu/common/run_server.h"

namespace {

// SOCK_SEQPACKET keeps each sendmsg as one packet for the server; both ends stay -1 if socketpair
// fails, which the tests check.
struct Pair {
    int ours = -1, theirs = -1;
    Pair() {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds) == 0) {
            ours = fds[0];
            theirs = fds[1];
        }
    }
    ~Pair() {
        ::close(ours);
        if (theirs >= 0) ::close(theirs);
    }
};

// What serveRuns says on standard error, and its status.
int serve(const std::string& fd, bool emulatorStarted, std::string& said) {
    // The descriptor goes as text, as a command line would give it.
    testing::internal::CaptureStderr();
    const int status = emucommon::serveRuns(fd.c_str(), emulatorStarted);
    said = testing::internal::GetCapturedStderr();
    return status;
}

// Status 2: text that is no number, an empty text and a number that is no open descriptor all say
// "not a socket"; a real socket is refused once the emulator has started.
TEST(RunServer, RefusesWhatIsNotASocketOrAStartedEmulator) {
    Pair p;
    ASSERT_GE(p.ours, 0);
    struct Case {
        std::string fd;
        bool started;
        const char* said;
    } cases[] = {
        {"x", false, "run server: not a socket: x\n"},
        {"", false, "run server: not a socket: \n"},
        {"99999", false, "run server: not a socket: 99999\n"},
        {std::to_string(p.theirs), true,
         "run server: the emulator read its settings before the program started\n"},
    };
    for (const Case& c : cases) {
        std::string said;
        EXPECT_EQ(serve(c.fd, c.started, said), 2) << c.fd;
        EXPECT_EQ(said, c.said) << c.fd;
    }
}

// A request the server cannot take ends it (status 1) with its reason; a
// closed socket ends it quietly.
TEST(RunServer, EndsOnARequestItCannotTake) {
    // A packet is NUL-terminated fields, first the count of arguments that follow; 0, or 3 with
    // one given, are refused alike, and three descriptors must ride along as SCM_RIGHTS.
    struct Case {
        std::string packet;
        bool descriptors;
        const char* said;
    } cases[] = {
        {std::string("1\0prog\0", 7), false,
         "run server: a request carries standard input, output and error\n"},
        {std::string("0\0prog\0", 7), true,
         "run server: a request starts with its number of arguments, at least one\n"},
        {std::string("3\0prog\0", 7), true,
         "run server: a request starts with its number of arguments, at least one\n"},
        {std::string("1\0prog", 6), true, "run server: a request is NUL-terminated fields\n"},
    };
    for (const Case& c : cases) {
        Pair p;
        ASSERT_GE(p.ours, 0);
        iovec iov{const_cast<char*>(c.packet.data()), c.packet.size()};
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 3)];
        if (c.descriptors) {
            msg.msg_control = control;
            msg.msg_controllen = sizeof control;
            cmsghdr* h = CMSG_FIRSTHDR(&msg);
            h->cmsg_level = SOL_SOCKET;
            h->cmsg_type = SCM_RIGHTS;
            h->cmsg_len = CMSG_LEN(sizeof(int) * 3);
            const int fds[3] = {0, 1, 2};
            std::memcpy(CMSG_DATA(h), fds, sizeof fds);
        }
        ASSERT_EQ(::sendmsg(p.ours, &msg, 0), static_cast<ssize_t>(c.packet.size()));
        std::string said;
        EXPECT_EQ(serve(std::to_string(p.theirs), false, said), 1) << c.said;
        EXPECT_EQ(said, c.said);
    }
    // With the peer closed the server sees end of stream and returns 0 silently; -1 keeps the
    // destructor from closing that number again.
    Pair gone;
    ::close(gone.ours);
    gone.ours = -1;
    std::string said;
    EXPECT_EQ(serve(std::to_string(gone.theirs), false, said), 0);
    EXPECT_EQ(said, "");
}

}  // namespace
