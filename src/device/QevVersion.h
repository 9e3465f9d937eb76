#pragma once

#include "DeviceResult.h"
#include "KelmLink.h"

#include <QByteArray>

// The QEV's own version text, as its version query answers it.
struct QevVersion
{
    DeviceFailure failure = DeviceFailure::None; // NoContactWithQev: the port did not open or the QEV did not answer
    QByteArray text;
};

// Opens link, asks the QEV for its version and closes the link again.
// Nothing is reported: the caller decides what a missing QEV means.
QevVersion QueryQevVersion(KelmLink &link);

// The version query over a link of its own, apart from the device commands'
// link (the About box asks while the main window may hold its own).
class QevVersionQuery
{
public:
    // The port to ask on; unset, the QEV is found as for every device command.
    void SetPortName(const QString &device) { m_link.SetPortName(device); }
    bool IsOpen() const { return m_link.IsOpen(); }
    QevVersion Ask() { return QueryQevVersion(m_link); }

private:
    KelmLink m_link;
};
