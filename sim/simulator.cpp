/*
 * Runs the simulated units against the line in one loop. Each pass advances every unit's clock,
 * decides frames that the line's silence has ended and sends due answers. It then sleeps in ppoll
 * until input, writability or the nearest deadline arrives. Bytes read go through the Framer. Good
 * frames are served by the unit with the frame's address, or by every unit for a broadcast write;
 * the answer gets a CRC, may be corrupted or dropped, and is queued with its due moment. pump
 * writes queued answers one at a time, paced at 19200 baud when asked. Unit time is the real time
 * since start multiplied by the time scale.
 */
#include "sim/simulator.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <unistd.h>

#include "sim/crc.h"

namespace zsim {
namespace {

constexpr std::uint8_t BroadcastAddress = 0;
constexpr std::uint8_t FnWriteMultiple = 16;

// One byte of 8N1 at 19200 baud: ten bits.
constexpr auto ByteTime = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
    std::chrono::nanoseconds(10 * 1000000000LL / 19200));

// Answers that the other side does not take away are not kept for ever.
constexpr std::size_t MaxBacklog = 256;

// Moments further from the start than this are never reached: half of what the clock can count,
// so that adding it to any moment of the clock's first half cannot overflow.
constexpr double Horizon =
    std::chrono::duration<double>(std::chrono::steady_clock::duration::max()).count() / 2;

// Blocks the signals that end us; they are let through only while we sleep in ppoll, so a stop
// request can never slip in between the check and the sleep. Returns the mask for the sleep.
sigset_t BlockStopSignals() {
    // sigprocmask stores the previous mask in waking, so during ppoll every other signal keeps the
    // state it had before.
    sigset_t blocked;
    sigset_t waking;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGHUP);
    sigprocmask(SIG_BLOCK, &blocked, &waking);
    sigdelset(&waking, SIGINT);
    sigdelset(&waking, SIGTERM);
    sigdelset(&waking, SIGHUP);
    return waking;
}

// Tells why we end (with the system's word for `error` unless 0) and gives the exit status for it.
int Failure(const char* what, int error = 0) {
    if (error != 0)
        std::fprintf(stderr, "zrt1-sim: %s: %s\n", what, std::strerror(error));
    else
        std::fprintf(stderr, "zrt1-sim: %s\n", what);
    return 1;
}

} // namespace

Simulator::Simulator(const Options& options, Line& line, FrameLog& log, EdgeLog& edges,
                     Clock::time_point start)
    : m_options(options), m_line(line), m_log(log), m_start(start) {
    // Unit specs have unique addresses, but later entries in travelAt replace earlier matches for
    // the same address.
    const auto named = [](const std::vector<int>& addresses, int address) {
        return std::find(addresses.begin(), addresses.end(), address) != addresses.end();
    };
    for (const UnitSpec& spec : options.units) {
        auto unit = std::make_unique<Unit>(spec.address, spec.version);
        double stroke = options.strokeSeconds;
        for (const UnitTravel& t : options.travelAt) {
            if (t.address == spec.address)
                stroke = t.seconds;
        }
        unit->setStrokeTime(stroke);
        for (const Preset& p : options.presets)
            unit->preset(p.reg, p.value);
        if (named(options.localUnits, spec.address))
            unit->setLocal();
        if (named(options.stuckUnits, spec.address))
            unit->setStuck();
        unit->logEdges(edges);
        m_units.push_back(std::move(unit));
    }
    // A fixed seed makes the --drop and --bad-crc choices repeat from run to run.
    if (options.seeded)
        m_random.seed(options.seed);
    else
        m_random.seed(std::random_device{}());
}

double Simulator::unitTime(Clock::time_point t) const {
    // For example, 2.5 s after start with --time-scale 4 gives a unit time of 10 s.
    return std::chrono::duration<double>(t - m_start).count() * m_options.timeScale;
}

bool Simulator::chance(double probability) {
    // A zero probability draws nothing, so a seeded generator is not advanced for an option that
    // is off.
    if (probability <= 0)
        return false;
    // The draw lies in [0, 1), so a probability of 1 always succeeds.
    return std::uniform_real_distribution<double>(0, 1)(m_random) < probability;
}

void Simulator::take(const std::vector<Framer::Piece>& pieces, Clock::time_point now) {
    for (const Framer::Piece& piece : pieces) {
        // Once a hang-up is set, the rest of the batch is neither logged nor served.
        if (m_hangup)
            return;
        if (!piece.frame) {
            m_log.write("rx-junk", piece.bytes);
            continue;
        }
        m_log.write("rx", piece.bytes);
        serve(piece.bytes, now);
    }
}

void Simulator::serve(const std::vector<std::uint8_t>& frame, Clock::time_point now) {
    const std::uint8_t address = frame[0];
    const std::uint8_t* pdu = frame.data() + 1;
    // Drops the address byte and the two CRC bytes; the Framer passes only complete frames with a
    // good CRC.
    const std::size_t pduSize = frame.size() - 3;
    // Broadcasts are not counted toward --hangup-after, and only function 16 is carried out.
    if (address == BroadcastAddress) {
        // Every unit carries out a broadcast write, none answers.
        if (pdu[0] == FnWriteMultiple) {
            for (auto& unit : m_units)
                unit->serve(pdu, pduSize, unitTime(now));
        }
        return;
    }
    const auto unit = std::find_if(m_units.begin(), m_units.end(),
                                   [&](const auto& u) { return u->address() == address; });
    if (unit == m_units.end())
        return; // another unit's business
    // Counts only requests for a unit on this line. With --hangup-after 2, the third request sets
    // the hang-up and gets no answer.
    ++m_requests;
    if (m_options.hangupAfter >= 0 && m_requests > m_options.hangupAfter) {
        m_hangup = true;
        return;
    }
    std::vector<std::uint8_t> answer{address};
    // A unit with locked parameters refuses writes beyond the command word.
    const bool refused = m_options.refuseWrites && pdu[0] == FnWriteMultiple && pduSize >= 3 &&
                         ((pdu[1] << 8) | pdu[2]) != 0;
    const std::vector<std::uint8_t> body =
        refused ? std::vector<std::uint8_t>{static_cast<std::uint8_t>(FnWriteMultiple | 0x80), 4}
                : (*unit)->serve(pdu, pduSize, unitTime(now));
    answer.insert(answer.end(), body.begin(), body.end());
    // The CRC covers the address and the body, and is appended low byte first.
    std::uint16_t crc = Crc16(answer.data(), answer.size());
    // The complement always differs from the true CRC.
    if (chance(m_options.badCrcProbability))
        crc = static_cast<std::uint16_t>(~crc);
    answer.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    answer.push_back(static_cast<std::uint8_t>(crc >> 8));
    // The request has already acted; only its answer is left out.
    if (chance(m_options.dropProbability)) {
        m_log.write("tx-dropped", answer);
        return;
    }
    // now is when the request's bytes were read, so --delay counts from the request's arrival.
    m_answers.push_back({answer, now + std::chrono::milliseconds(m_options.delayMs)});
}

bool Simulator::pump(Clock::time_point now) {
    for (;;) {
        // Only one answer is on the line at a time; the next one starts only after the whole
        // current answer is written.
        if (!m_transmitting) {
            if (m_answers.empty() || m_answers.front().due > now)
                return true;
            m_tx = {std::move(m_answers.front().bytes), 0, now};
            m_answers.pop_front();
            m_transmitting = true;
            m_log.write("tx", m_tx.bytes);
        }
        std::size_t allowed = m_tx.bytes.size();
        // Allows one byte per elapsed ByteTime (about 520833 ns), plus the first byte at once. At
        // 1.1 ms after the start, 1.1 / 0.52 rounds down to 2, so 3 bytes may be written.
        if (m_options.pace)
            allowed = std::min<std::size_t>(
                allowed, static_cast<std::size_t>((now - m_tx.start) / ByteTime) + 1);
        if (allowed > m_tx.done) {
            const ssize_t n =
                ::write(m_line.fd(), m_tx.bytes.data() + m_tx.done, allowed - m_tx.done);
            if (n < 0) {
                if (errno == EAGAIN || errno == EINTR) {
                    // Tells sleepUntilDue to wait for POLLOUT before trying again.
                    m_waitWritable = true;
                    return true;
                }
                return false;
            }
            m_waitWritable = false;
            m_tx.done += static_cast<std::size_t>(n);
        }
        if (m_tx.done < m_tx.bytes.size())
            return true; // the next byte's time has not come, or the line is full
        m_transmitting = false;
    }
}

Simulator::Clock::time_point Simulator::nextDeadline(Clock::time_point now) const {
    Clock::time_point next = Clock::time_point::max();
    if (m_framer.holding())
        next = std::min(next, m_lastByte + std::chrono::milliseconds(m_options.gapMs));
    if (m_transmitting && !m_waitWritable && m_options.pace)
        next = std::min<Clock::time_point>(next, m_tx.start +
                                                     ByteTime * static_cast<long long>(m_tx.done));
    if (!m_transmitting && !m_answers.empty())
        next = std::min(next, m_answers.front().due);
    for (const auto& unit : m_units) {
        const double event = unit->nextEvent();
        if (!std::isfinite(event))
            continue;
        const Clock::time_point at = moment(event / m_options.timeScale);
        if (at != Clock::time_point::max())
            next = std::min(next, std::max(at + std::chrono::microseconds(1), now));
    }
    if (m_options.maxSeconds > 0)
        next = std::min(next, moment(m_options.maxSeconds));
    return next;
}

Simulator::Clock::time_point Simulator::moment(double seconds) const {
    // The negated test also sends NaN and infinity to max, which means never.
    if (!(seconds < Horizon))
        return Clock::time_point::max();
    return m_start +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

bool Simulator::timeIsUp(Clock::time_point now) const {
    return m_options.maxSeconds > 0 && now >= moment(m_options.maxSeconds);
}

void Simulator::catchUp(Clock::time_point now) {
    for (auto& unit : m_units)
        unit->advance(unitTime(now));
    if (m_framer.holding() && now - m_lastByte >= std::chrono::milliseconds(m_options.gapMs))
        take(m_framer.silence(), now);
}

std::optional<short> Simulator::sleepUntilDue(Clock::time_point now, const sigset_t& waking) {
    pollfd pfd{m_line.fd(), POLLIN, 0};
    // POLLOUT is asked for only after a stalled write; otherwise a writable line would end every
    // sleep at once.
    if (m_waitWritable)
        pfd.events |= POLLOUT;
    const Clock::time_point deadline = nextDeadline(now);
    timespec wait{};
    timespec* timeout = nullptr;
    if (deadline != Clock::time_point::max()) {
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::max(deadline - now, Clock::duration::zero()))
                            .count();
        wait.tv_sec = static_cast<time_t>(ns / 1000000000);
        wait.tv_nsec = static_cast<long>(ns % 1000000000);
        timeout = &wait;
    }
    // The stop signals are unblocked only inside ppoll, which returns EINTR when one arrives.
    const int ready = ppoll(&pfd, 1, timeout, &waking);
    if (ready < 0)
        return errno == EINTR ? std::optional<short>(0) : std::nullopt;
    return ready == 0 ? 0 : pfd.revents;
}

bool Simulator::receive(short events) {
    // Without input, a hang-up, error or invalid descriptor ends the run; POLLOUT alone keeps it
    // going.
    if (!(events & POLLIN))
        return !(events & (POLLERR | POLLHUP | POLLNVAL));
    std::uint8_t buffer[512];
    // Reads until EAGAIN, stamping each chunk with its arrival time, and stops early once a
    // request has set the hang-up.
    while (!m_hangup) {
        const ssize_t n = ::read(m_line.fd(), buffer, sizeof buffer);
        if (n > 0) {
            const Clock::time_point now = Clock::now();
            m_lastByte = now;
            take(m_framer.push(buffer, static_cast<std::size_t>(n)), now);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return true;
        // Nothing more to give is the end of a read on a terminal, unless it has hung up.
        return n == 0 && !(events & (POLLHUP | POLLERR));
    }
    return true;
}

void Simulator::trimBacklog() {
    // The oldest answers are dropped first.
    while (m_answers.size() > MaxBacklog)
        m_answers.pop_front();
}

int Simulator::run(volatile const int& stop) {
    const sigset_t waking = BlockStopSignals();
    while (!stop) {
        const Clock::time_point now = Clock::now();
        if (timeIsUp(now))
            break;
        catchUp(now);
        if (m_hangup)
            break;
        if (!pump(now))
            return Failure("write to the line failed", errno);
        const std::optional<short> events = sleepUntilDue(now, waking);
        if (!events)
            return Failure("poll failed", errno);
        // A timeout or a signal: the loop restarts to recheck the stop flag and recompute the
        // deadlines.
        if (*events == 0)
            continue;
        if (!receive(*events))
            return Failure("the line has gone");
        if (m_hangup)
            break;
        trimBacklog();
    }
    // Closing the master side makes the program on the slave side see a port failure; the exit
    // status is still 0.
    if (m_hangup)
        m_line.close();
    return 0;
}

} // namespace zsim
