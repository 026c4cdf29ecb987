// Start-up time of the program, seen from outside: from the exec of the program to its window
// being mapped on an X display, next to the same for a bare Qt Widgets window (bare_window) and for
// that window holding one caption (captioned_window), in interleaved rounds under one Xvfb server
// that the benchmark starts itself.
//
//   startup_bench [ROUNDS [PROGRAM BARE [CAPTIONED]]]      ROUNDS defaults to 12
//
// Needs Xvfb on the PATH. Each program runs with QT_QPA_PLATFORM=xcb and a throwaway
// XDG_CONFIG_HOME, and is ended with SIGTERM once its window is mapped. There is no window
// manager, so a top-level window is mapped straight onto the root window, where the benchmark
// hears of it (SubstructureNotify).
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void QuietOutput() {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        close(null);
    }
}

// An Xvfb server on a display number it picks itself and reports through -displayfd.
class Xvfb {
  public:
    bool start() {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            QuietOutput();
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1200x24", "-dpi",
                   "96", "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        const auto start = Clock::now();
        char c = 0;
        while (MsSince(start) < 10000) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (number.empty())
            return false;
        m_display = ":" + number;
        return true;
    }
    ~Xvfb() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    const std::string& display() const { return m_display; }

  private:
    pid_t m_pid = -1;
    std::string m_display;
};

// Watches the root window of a display for windows being mapped.
class MapWatcher {
  public:
    bool connect(const std::string& display) {
        m_conn = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(m_conn))
            return false;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_void_cookie_t cookie =
            xcb_change_window_attributes_checked(m_conn, screen->root, XCB_CW_EVENT_MASK, &mask);
        if (xcb_generic_error_t* error = xcb_request_check(m_conn, cookie)) {
            std::free(error);
            return false;
        }
        return true;
    }
    ~MapWatcher() {
        if (m_conn)
            xcb_disconnect(m_conn);
    }
    // Forgets every event that came before.
    void drain() {
        std::free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr));
        while (xcb_generic_event_t* e = xcb_poll_for_event(m_conn))
            std::free(e);
    }
    // Waits for the next top-level window to be mapped; false on time-out.
    bool waitForMap(int timeoutMs) {
        const auto start = Clock::now();
        const int fd = xcb_get_file_descriptor(m_conn);
        for (;;) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(m_conn)) {
                const bool mapped = (e->response_type & 0x7F) == XCB_MAP_NOTIFY;
                std::free(e);
                if (mapped)
                    return true;
            }
            const int left = timeoutMs - static_cast<int>(MsSince(start));
            if (left <= 0 || xcb_connection_has_error(m_conn))
                return false;
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, left);
        }
    }

  private:
    xcb_connection_t* m_conn = nullptr;
};

// Starts `program` on `display` and returns the milliseconds from its exec to its window being
// mapped, or a negative number when it did not map a window in time.
double TimeToMap(MapWatcher& watcher, const char* program, const std::string& display,
                 const std::string& configDir) {
    watcher.drain();
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("XDG_CONFIG_HOME", configDir.c_str(), 1);
        QuietOutput();
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    const bool mapped = pid > 0 && watcher.waitForMap(30000);
    const double ms = MsSince(start);
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    return mapped ? ms : -1;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 12;
    // The program, the bare window and the captioned window, in that order.
    const char* programs[] = {argc > 3 ? argv[2] : ZRT1SETUP_PATH,
                              argc > 3 ? argv[3] : BARE_WINDOW_PATH,
                              argc > 4 ? argv[4] : CAPTIONED_WINDOW_PATH};
    constexpr int Count = 3;

    char configDir[] = "/tmp/zrt-startup-XXXXXX";
    if (!mkdtemp(configDir)) {
        std::perror("mkdtemp");
        return 1;
    }
    int status = 0;
    {
        Xvfb server;
        MapWatcher watcher;
        if (!server.start() || !watcher.connect(server.display())) {
            std::fprintf(stderr, "Xvfb did not start (is it installed?)\n");
            status = 1;
        } else {
            // One unmeasured start of each, so that all find their files in the page cache.
            for (const char* program : programs)
                TimeToMap(watcher, program, server.display(), configDir);
            std::vector<double> times[Count];
            std::vector<double> ratios, captionedRatios;
            for (int i = 0; i < rounds && status == 0; ++i) {
                // Each round starts with another of the three, so that none always runs right
                // after the same one.
                double t[Count] = {};
                for (int k = 0; k < Count && status == 0; ++k) {
                    const int which = (i + k) % Count;
                    t[which] = TimeToMap(watcher, programs[which], server.display(), configDir);
                    if (t[which] < 0) {
                        std::fprintf(stderr, "round %d: %s did not map a window within 30 s\n",
                                     i + 1, programs[which]);
                        status = 1;
                    }
                }
                if (status != 0)
                    break;
                for (int k = 0; k < Count; ++k)
                    times[k].push_back(t[k]);
                ratios.push_back(t[0] / t[1]);
                captionedRatios.push_back(t[2] / t[1]);
                std::printf("round %2d: program %6.1f ms, bare window %6.1f ms, captioned window "
                            "%6.1f ms; ratios to the bare window %.2f and %.2f\n",
                            i + 1, t[0], t[1], t[2], t[0] / t[1], t[2] / t[1]);
                std::fflush(stdout);
            }
            if (status == 0) {
                const double ours = Median(times[0]), bare = Median(times[1]),
                             captioned = Median(times[2]);
                std::printf("exec to mapped window, medians of %d rounds: program %.1f ms, bare "
                            "window %.1f ms, captioned window %.1f ms\n",
                            rounds, ours, bare, captioned);
                std::printf("program / bare window: ratio %.2f (median of the round ratios %.2f)\n",
                            ours / bare, Median(ratios));
                std::printf("captioned window / bare window: ratio %.2f (median of the round "
                            "ratios %.2f)\n",
                            captioned / bare, Median(captionedRatios));
                std::printf("program / captioned window: ratio %.2f\n", ours / captioned);
            }
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(configDir, ignored);
    return status;
}
