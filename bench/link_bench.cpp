// Per-transaction time of our 23-register read against a fast slave on a pseudo-terminal,
// next to libmodbus's modbus_read_registers against the same slave in the same run, and ours
// again with the frame trace on (each line formatted, then dropped), to show what the trace
// costs when it is on; off, the session has no hook.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <modbus/modbus.h>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "link/linktrace.h"
#include "link/modbusrtu.h"
#include "link/portmap.h"

namespace {

// Answers every 8-byte read request of 23 registers at once with a fixed correct answer.
class FastSlave {
  public:
    FastSlave() {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(m_master);
        unlockpt(m_master);
        m_path = ptsname(m_master);
        m_hold = open(m_path.c_str(), O_RDWR | O_NOCTTY);
        termios tio{};
        tcgetattr(m_hold, &tio);
        cfmakeraw(&tio);
        tcsetattr(m_hold, TCSANOW, &tio);
        m_answer = {1, 3, 46};
        for (int k = 0; k < 23; ++k) {
            m_answer.push_back(0);
            m_answer.push_back(static_cast<std::uint8_t>(k));
        }
        const std::uint16_t crc = zlink::ModbusCrc16(m_answer.data(), m_answer.size());
        m_answer.push_back(crc & 0xFF);
        m_answer.push_back(crc >> 8);
        m_thread = std::thread([this] { serve(); });
    }
    ~FastSlave() {
        m_stop = true;
        m_thread.join();
        close(m_hold);
        close(m_master);
    }
    const std::string& path() const { return m_path; }

  private:
    void serve() {
        std::uint8_t buf[64];
        std::size_t have = 0;
        while (!m_stop) {
            pollfd pfd{m_master, POLLIN, 0};
            if (poll(&pfd, 1, 20) <= 0)
                continue;
            const ssize_t n = read(m_master, buf + have, sizeof buf - have);
            if (n <= 0)
                continue;
            have += static_cast<std::size_t>(n);
            if (have >= 8) {
                have = 0;
                (void)!write(m_master, m_answer.data(), m_answer.size());
            }
        }
    }

    int m_master = -1;
    int m_hold = -1;
    std::string m_path;
    std::vector<std::uint8_t> m_answer;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <class F> std::vector<double> measure(int rounds, F&& transaction) {
    std::vector<double> us;
    us.reserve(rounds);
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!transaction()) {
            std::fprintf(stderr, "transaction %d failed\n", i);
            std::exit(1);
        }
        us.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    return us;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3000;
    // One fast slave for each master, so both can stay open and take turns in small blocks:
    // whatever the machine does meanwhile falls on both alike.
    FastSlave ourSlave, theirSlave;

    // Ours, through the port map as the window would reach it.
    char tmpl[] = "/tmp/zrt-bench-XXXXXX";
    const std::string home = mkdtemp(tmpl);
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    const std::string folder = zlink::PortMapFolder();
    (void)!system(("mkdir -p '" + folder + "'").c_str());
    (void)!symlink(ourSlave.path().c_str(), (folder + "/COM1").c_str());

    zlink::ModbusSession s;
    s.MbAddr = 1;
    s.hComm = zlink::OpenCommPort(s, "COM1");
    if (s.hComm == zlink::InvalidHandle) {
        std::fprintf(stderr, "%s\n", s.LastError.c_str());
        return 1;
    }
    modbus_t* ctx = modbus_new_rtu(theirSlave.path().c_str(), 19200, 'N', 8, 1);
    modbus_set_slave(ctx, 1);
    if (modbus_connect(ctx) != 0) {
        std::fprintf(stderr, "libmodbus cannot open %s\n", theirSlave.path().c_str());
        return 1;
    }
    std::uint16_t regs[23];
    auto oursOnce = [&] { return zlink::ReadHoldingRegisters(s, s.hComm, 0, 23) == 23; };
    auto theirsOnce = [&] { return modbus_read_registers(ctx, 0, 23, regs) == 23; };
    std::size_t traced = 0;
    auto traceHook = [](void* context, const zlink::TraceEvent& e) {
        *static_cast<std::size_t*>(context) += zlink::FormatTraceLine(e).size();
    };
    auto tracedOnce = [&] {
        s.Trace = traceHook;
        s.TraceContext = &traced;
        const bool ok = oursOnce();
        s.Trace = nullptr;
        return ok;
    };

    measure(200, oursOnce); // warm-up
    measure(200, theirsOnce);
    std::vector<double> ours, theirs, oursTraced;
    constexpr int block = 50;
    for (int done = 0; done < rounds; done += block) {
        const auto a = measure(block, oursOnce);
        const auto b = measure(block, theirsOnce);
        const auto c = measure(block, tracedOnce);
        ours.insert(ours.end(), a.begin(), a.end());
        theirs.insert(theirs.end(), b.begin(), b.end());
        oursTraced.insert(oursTraced.end(), c.begin(), c.end());
    }
    zlink::CloseCommPort(s);
    modbus_close(ctx);
    modbus_free(ctx);
    (void)!system(("rm -rf '" + home + "'").c_str());

    const double a = median(ours), b = median(theirs);
    std::printf("23-register read, %zu transactions each, pseudo-terminal, fast slave\n",
                ours.size());
    std::printf("ours      median %8.1f us\n", a);
    std::printf("libmodbus median %8.1f us\n", b);
    std::printf("ratio ours/libmodbus %.2f\n", a / b);
    const double c = median(oursTraced);
    std::printf("ours, trace on, median %8.1f us (%.2f x trace off; %zu bytes of lines)\n", c,
                c / a, traced);
    return 0;
}
