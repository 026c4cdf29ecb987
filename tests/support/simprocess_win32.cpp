/*
 * Lets a Windows test under Wine use a simulator that the runner starts on the Linux side, with
 * one TCP connection per object. The constructor builds a tab-separated start request, rewriting
 * file arguments to their Linux names, then connects to the address in the environment and sends
 * the request through ask. Every other method is one more request line on the same socket. ask
 * writes the line, reads the reply byte by byte up to its line end and splits off the verdict,
 * leaving any failure in m_error. The destructor calls stop and then closes the socket.
 */
#include "tests/support/simprocess.h"

// winsock2.h before windows.h, which would bring the old Winsock in.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdlib>

#include "tests/support/simrunner.h"
#include "tests/support/wine.h"

namespace ztest {
namespace {

namespace proto = simrunner;

// Winsock is started once, on first use, and left running until the process ends.
bool startWinsock() {
    // The function-local static runs the lambda only once, thread-safely, so every SimProcess
    // shares a single WSAStartup and its result.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

SOCKET connectToRunner(std::string& error) {
    const char* address = std::getenv(proto::AddressVariable);
    // An unset variable becomes empty text, which has no colon and so falls into the error below.
    const std::string text = address ? address : "";
    const auto colon = text.rfind(':');
    if (colon == std::string::npos) {
        error = std::string(proto::AddressVariable) +
                " is not set: under Wine zrt1-sim is run by zrt-wine-runner (tools/wine-test.sh)";
        return INVALID_SOCKET;
    }
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<u_short>(std::atoi(text.c_str() + colon + 1)));
    if (inet_pton(AF_INET, text.substr(0, colon).c_str(), &peer.sin_addr) != 1) {
        error = std::string(proto::AddressVariable) + " is not an address: " + text;
        return INVALID_SOCKET;
    }
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        error = "socket: " + std::to_string(WSAGetLastError());
        return INVALID_SOCKET;
    }
    // On failure the socket is closed here, because the caller gets only INVALID_SOCKET and has
    // nothing it could close.
    if (connect(s, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        error =
            "cannot reach zrt-wine-runner at " + text + ": " + std::to_string(WSAGetLastError());
        closesocket(s);
        return INVALID_SOCKET;
    }
    return s;
}

// The options whose value names a file the simulator writes or links: named on this side,
// given to the simulator by their Linux names.
bool namesAFile(const std::string& option) {
    // Only these options take a file name as their next argument. Any other value is passed on as
    // it stands.
    return option == "--log" || option == "--link" || option == "--device";
}

} // namespace

SimProcess::SimProcess(const std::vector<std::string>& args, int startTimeoutMs)
    : m_socket(INVALID_SOCKET) {
    std::string request = proto::Start;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        // The value after a file option is a Windows name, and it is replaced by its Linux name.
        // The i > 0 check keeps the first argument from looking back past the start.
        if (i > 0 && namesAFile(args[i - 1])) {
            arg = WineUnixPath(args[i]);
            if (arg.empty()) {
                m_error = "no Linux name for " + args[i] + " (not under Wine?)";
                return;
            }
        }
        // Tab separates fields and a line feed ends a request, so an argument containing either
        // would split the request or cut it short.
        if (arg.find_first_of("\t\n") != std::string::npos) {
            m_error = "an argument with a tab or a line end cannot be passed on: " + arg;
            return;
        }
        request += proto::Separator;
        request += arg;
    }
    // The request is built and checked before any network work, so a bad argument fails without
    // opening a connection.
    if (!startWinsock()) {
        m_error = "WSAStartup failed";
        return;
    }
    const SOCKET s = connectToRunner(m_error);
    if (s == INVALID_SOCKET)
        return;
    // The socket is stored before ask, because ask reads it from m_socket.
    m_socket = s;
    std::string path;
    // The reply is allowed 5 s beyond startTimeoutMs, so a start that uses all of its own time is
    // still waited for.
    if (ask(request, path, startTimeoutMs + 5000)) {
        m_path = path;
        // ask succeeded but the PATH field was empty; without this line started() would be false
        // and error() would give no reason.
        if (m_path.empty())
            m_error = "zrt-wine-runner told no path";
    }
}

SimProcess::~SimProcess() {
    stop();
    if (m_socket != INVALID_SOCKET)
        closesocket(static_cast<SOCKET>(m_socket));
}

bool SimProcess::ask(const std::string& request, std::string& answer, int timeoutMs) {
    const SOCKET s = static_cast<SOCKET>(m_socket);
    if (s == INVALID_SOCKET)
        return false;
    const std::string line = request + '\n';
    // send may accept only part of the line, so the loop keeps sending the rest until all of it is
    // out.
    for (std::size_t sent = 0; sent < line.size();) {
        const int n = send(s, line.data() + sent, static_cast<int>(line.size() - sent), 0);
        if (n <= 0) {
            m_error = "zrt-wine-runner: send failed: " + std::to_string(WSAGetLastError());
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    const DWORD timeout = static_cast<DWORD>(timeoutMs);
    // On Windows, SO_RCVTIMEO takes a DWORD of milliseconds and bounds each recv below on its own,
    // not the whole reply.
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    std::string reply;
    // Reads one byte at a time so that nothing past this reply's line end is taken from the
    // socket.
    for (char c = 0; c != '\n';) {
        if (recv(s, &c, 1, 0) != 1) {
            // The error names only the request's first field, such as "stop", and leaves out its
            // arguments.
            m_error = "zrt-wine-runner did not answer '" + request.substr(0, request.find('\t')) +
                      "': " + std::to_string(WSAGetLastError());
            return false;
        }
        if (c != '\n')
            reply += c;
    }
    const auto tab = reply.find(proto::Separator);
    const std::string verdict = reply.substr(0, tab);
    // A reply with no tab, such as a bare "ok" to pause, leaves rest empty.
    const std::string rest = tab == std::string::npos ? "" : reply.substr(tab + 1);
    // Any verdict other than "ok" fails, and the runner's reason becomes the error.
    if (verdict != proto::Ok) {
        m_error = "zrt-wine-runner: " + rest;
        return false;
    }
    answer = rest;
    return true;
}

int SimProcess::waitExit(int timeoutMs) {
    std::string status;
    if (ask(std::string(proto::Wait) + proto::Separator + std::to_string(timeoutMs), status,
            timeoutMs + 5000))
        m_status = std::atoi(status.c_str());
    return m_status;
}

int SimProcess::stop(int graceMs) {
    std::string status;
    // The runner's last resort, SIGKILL, is waited for up to a minute.
    if (ask(std::string(proto::Stop) + proto::Separator + std::to_string(graceMs), status,
            graceMs + 65000))
        m_status = std::atoi(status.c_str());
    // If ask fails, for instance because no connection was ever made, the status stays as it was.
    return m_status;
}

bool SimProcess::pause() {
    std::string none;
    // The runner's answer to a pause or resume is allowed 10 s.
    return ask(proto::Pause, none, 10000);
}

bool SimProcess::resume() {
    std::string none;
    return ask(proto::Resume, none, 10000);
}

} // namespace ztest
