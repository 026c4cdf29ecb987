// How long the device search of a line without units blocks the window: 32 probes, each the
// 3 ms pause, the 8-byte request and the read time-out for 23 bytes (23 + CommTimeout + 10 ms).
// The request goes out at once on a pseudo-terminal, so the bound the search is measured against
// is the pauses and the read time-outs alone.
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/tform1.h"
#include "tests/support/portmapdir.h"
#include "tests/support/ptypeer.h"

namespace {

class SilentBoxes : public zapp::MessageBoxes {
  public:
    void Stop(QWidget*, const QString&) override { ++errors; }
    bool Question(QWidget*, const QString&) override { return false; }
    void Information(QWidget*, const QString&, const QString&) override {}
    int errors = 0;
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;

    ztest::PortMapDir dir;
    ztest::PtyPeer line; // nobody answers on this line
    dir.map(1, line.slavePath());
    SilentBoxes boxes;
    TForm1 form(&boxes);

    std::vector<double> seconds;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        form.ActionSearchExecute();
        seconds.push_back(t.nsecsElapsed() / 1e9);
        (void)line.receive(100000, 10); // drain the probes
        std::printf("search %d: %.3f s\n", i + 1, seconds.back());
    }
    if (boxes.errors) {
        std::printf("the search reported an error\n");
        return 1;
    }
    std::sort(seconds.begin(), seconds.end());
    const double bound = 32 * (3 + 23 + form.Session.CommTimeout + 10) / 1000.0;
    const double median = seconds[seconds.size() / 2];
    std::printf("empty-line search, CommTimeout %d ms: median %.3f s, bound 32 x (3 + %d) ms = "
                "%.3f s, ratio %.3f\n",
                form.Session.CommTimeout, median, 23 + form.Session.CommTimeout + 10, bound,
                median / bound);
    return 0;
}
