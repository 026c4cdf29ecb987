// Searching the line for units: addresses 1 to 32, one short read each.
#include <QApplication>

#include "app/apptexts.h"
#include "app/tform1.h"
#include "app/tupdown.h"
#include "session/probe.h"

void TForm1::ActionSearchExecute() {
    // A tick still armed from the last connection must not poll the line while the search
    // holds it (it would find the port open again, during a question box).
    TimerMb.stop();
    Session.hComm = OpenCommPort();
    if (Session.hComm == zlink::InvalidHandle) {
        Boxes().Stop(this, QString::fromStdString(Session.LastError));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::processEvents();

    int found = 0;
    for (int address = zdevice::FirstUnitAddress; address <= zdevice::LastUnitAddress; ++address) {
        const zsession::ProbeResult probe = zsession::Probe(Session, address);
        if (probe.status == zsession::LinkStatus::PortFailed) {
            Disconnect();
            QApplication::restoreOverrideCursor();
            Session.LastError += zapp::texts::SearchEndedSuffix.toStdString();
            Boxes().Stop(this, QString::fromStdString(Session.LastError));
            return;
        }
        // Offered are exactly the units the polling cycle would accept.
        if (probe.offered()) {
            ++found;
            if (Boxes().Question(this, zapp::texts::UnitFound(address))) {
                ui.UpDown1->setPosition(address);
                QApplication::restoreOverrideCursor();
                Poll.FailCount = 0;
                TimerMb.start();
                return;
            }
        }
    }
    Disconnect();
    QApplication::restoreOverrideCursor();
    Boxes().Information(this, zapp::texts::AppTitle,
                        found == 0 ? zapp::texts::SearchNothingFound
                                   : zapp::texts::SearchNoMoreFound);
}
