#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "sim/edgelog.h"
#include "sim/framelog.h"
#include "sim/framer.h"
#include "sim/line.h"
#include "sim/options.h"
#include "sim/unit.h"

namespace zsim {

// The units on one line and the single-threaded loop that serves them: it reads requests,
// answers them (late, paced, lost or spoilt as the options ask), lets the valves move on the
// units' clock and sleeps in poll until one of these things is due.
class Simulator {
  public:
    using Clock = std::chrono::steady_clock;

    Simulator(const Options& options, Line& line, FrameLog& log, EdgeLog& edges,
              Clock::time_point start);

    // Runs until `stop` is set (by a signal), the time limit passes, the line hangs up or
    // fails. Returns the exit status.
    int run(volatile const int& stop);

  private:
    struct Answer {
        std::vector<std::uint8_t> bytes;
        Clock::time_point due;
    };
    struct Transmission {
        std::vector<std::uint8_t> bytes;
        std::size_t done = 0;
        Clock::time_point start;
    };

    double unitTime(Clock::time_point t) const;
    // The moment `seconds` of real time after the start; time_point::max() for one too far off
    // to come.
    Clock::time_point moment(double seconds) const;
    bool timeIsUp(Clock::time_point now) const; // --max-seconds has passed
    // Lets the valves move up to `now` and ends a frame that silence on the line has ended.
    void catchUp(Clock::time_point now);
    // Sleeps until the line has something for us, something falls due or a signal in `waking`
    // comes. Returns the line's poll events (0: none), or nothing when poll failed.
    std::optional<short> sleepUntilDue(Clock::time_point now, const sigset_t& waking);
    // Takes in what the line has for us after the poll `events`; false when the line has gone.
    bool receive(short events);
    void trimBacklog(); // the oldest answers go when too many are waiting
    void take(const std::vector<Framer::Piece>& pieces, Clock::time_point now);
    void serve(const std::vector<std::uint8_t>& frame, Clock::time_point now);
    bool chance(double probability);
    bool pump(Clock::time_point now); // false: the line failed
    Clock::time_point nextDeadline(Clock::time_point now) const;

    const Options& m_options;
    Line& m_line;
    FrameLog& m_log;
    Clock::time_point m_start;
    std::vector<std::unique_ptr<Unit>> m_units;
    Framer m_framer;
    Clock::time_point m_lastByte;
    std::deque<Answer> m_answers;
    Transmission m_tx;
    bool m_transmitting = false;
    bool m_waitWritable = false;
    long long m_requests = 0;
    bool m_hangup = false;
    std::mt19937_64 m_random;
};

} // namespace zsim
