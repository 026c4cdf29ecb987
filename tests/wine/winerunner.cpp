// zrt-wine-runner COMMAND [ARG]...
//
// Runs COMMAND (the Windows tests under Wine: ctest of the cross-build, or wine and one test
// program) and, for as long as it runs, runs zrt1-sim for those tests on their request. A
// Windows program under Wine can start a Linux program, but gets no handle to wait for it, no
// pipe to read its path from and no way to signal it, and the window's tests need all three:
// a simulator of their own per test, its line's path, and SIGSTOP to make the unit go silent.
//
// The runner listens on a TCP port of 127.0.0.1 and names it in COMMAND's environment
// (tests/support/simrunner.h has the requests); it starts each simulator as the Linux tests
// do (tests/support/simprocess_posix.cpp), with "--com N" made a link COMn in the dosdevices
// folder of $WINEPREFIX, so the Windows test opens it as COMn. A simulator is stopped when its
// test asks or when the test's connection closes; the runner ends with COMMAND's exit status
// once COMMAND has ended and every simulator is gone.
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/support/childprocess.h"
#include "tests/support/simprocess.h"
#include "tests/support/simrunner.h"

extern char** environ;

namespace {

namespace proto = ztest::simrunner;

volatile sig_atomic_t g_signal = 0;

extern "C" void OnSignal(int signal) {
    g_signal = signal;
}

// One test's connection, and the simulator it asked for.
struct Client {
    int fd = -1;
    std::string input;
    std::unique_ptr<ztest::SimProcess> sim;
};

std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> fields;
    std::string::size_type begin = 0;
    for (;;) {
        const auto end = line.find(proto::Separator, begin);
        fields.push_back(line.substr(begin, end - begin));
        if (end == std::string::npos)
            return fields;
        begin = end + 1;
    }
}

std::string reply(const char* verdict, const std::string& data = {}) {
    std::string out = verdict;
    if (!data.empty())
        out += proto::Separator + data;
    return out + '\n';
}

// The simulator's arguments with "--com N" turned into "--link <dosdevices>/comN", the COM port
// of the prefix (the simulator's own --com would link into the port map of the Linux user).
std::vector<std::string> mapPorts(const std::vector<std::string>& args,
                                  const std::string& dosdevices) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--com" && i + 1 < args.size()) {
            out.push_back("--link");
            out.push_back(dosdevices + "/com" + args[++i]);
        } else {
            out.push_back(args[i]);
        }
    }
    return out;
}

std::string answer(Client& client, const std::string& line, const std::string& dosdevices) {
    std::vector<std::string> fields = split(line);
    const std::string verb = fields.front();
    fields.erase(fields.begin());
    if (verb == proto::Start) {
        if (client.sim)
            return reply(proto::Error, "this connection has its simulator already");
        client.sim = std::make_unique<ztest::SimProcess>(mapPorts(fields, dosdevices));
        if (!client.sim->started())
            return reply(proto::Error, "zrt1-sim did not start: " + client.sim->error());
        return reply(proto::Ok, client.sim->path());
    }
    if (!client.sim)
        return reply(proto::Error, "no simulator started on this connection");
    if (verb == proto::Pause || verb == proto::Resume) {
        const bool done = verb == proto::Pause ? client.sim->pause() : client.sim->resume();
        return done ? reply(proto::Ok) : reply(proto::Error, std::strerror(errno));
    }
    const int ms = fields.empty() ? 0 : std::atoi(fields.front().c_str());
    if (verb == proto::Wait)
        return reply(proto::Ok, std::to_string(client.sim->waitExit(ms)));
    if (verb == proto::Stop)
        return reply(proto::Ok, std::to_string(client.sim->stop(ms)));
    return reply(proto::Error, "unknown request: " + verb);
}

// Reads what the client sent and answers every whole line; false when the connection closed.
bool serve(Client& client, const std::string& dosdevices) {
    char buffer[4096];
    const ssize_t n = recv(client.fd, buffer, sizeof buffer, 0);
    if (n <= 0)
        return n < 0 && errno == EINTR;
    client.input.append(buffer, static_cast<std::size_t>(n));
    for (auto end = client.input.find('\n'); end != std::string::npos;
         end = client.input.find('\n')) {
        const std::string line = client.input.substr(0, end);
        client.input.erase(0, end + 1);
        const std::string out = answer(client, line, dosdevices);
        if (send(client.fd, out.data(), out.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(out.size()))
            return false;
    }
    return true;
}

int listenOnLoopback(std::string& address) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof self;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0 ||
        listen(fd, 8) != 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&self), &length) != 0)
        return -1;
    address = "127.0.0.1:" + std::to_string(ntohs(self.sin_port));
    return fd;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: zrt-wine-runner COMMAND [ARG]...\n");
        return 2;
    }
    const char* prefix = std::getenv("WINEPREFIX");
    if (!prefix || !*prefix) {
        std::fprintf(stderr, "zrt-wine-runner: WINEPREFIX is not set\n");
        return 2;
    }
    const std::string dosdevices = std::string(prefix) + "/dosdevices";

    std::string address;
    const int listener = listenOnLoopback(address);
    if (listener < 0) {
        std::perror("zrt-wine-runner: listen");
        return 2;
    }
    setenv(proto::AddressVariable, address.c_str(), 1);

    // A stop asked of the runner goes on to the command; the runner ends when the command does.
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        sigaction(s, &action, nullptr);

    pid_t command = -1;
    if (const int e = posix_spawnp(&command, argv[1], nullptr, nullptr, argv + 1, environ)) {
        std::fprintf(stderr, "zrt-wine-runner: cannot run %s: %s\n", argv[1], std::strerror(e));
        return 127;
    }

    std::vector<Client> clients;
    int status = 0;
    while (waitpid(command, &status, WNOHANG) != command) {
        if (g_signal) {
            kill(command, g_signal);
            g_signal = 0;
        }
        std::vector<pollfd> fds{{listener, POLLIN, 0}};
        for (const Client& c : clients)
            fds.push_back({c.fd, POLLIN, 0});
        if (poll(fds.data(), fds.size(), 100) <= 0)
            continue;
        // Connections closed by their test end their simulator; the rest are served.
        for (std::size_t i = clients.size(); i-- > 0;) {
            if (fds[i + 1].revents && !serve(clients[i], dosdevices)) {
                close(clients[i].fd);
                clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        if (fds[0].revents & POLLIN) {
            const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0)
                clients.push_back(Client{fd, {}, nullptr});
        }
    }
    for (Client& c : clients)
        close(c.fd);
    clients.clear();
    return ztest::ShellStatus(status);
}
