#pragma once

#include "DeviceResult.h"

#include <QByteArray>

class KelmLink;

// The QEV's own version text, as its version query answers it.
struct QevVersion
{
    DeviceFailure failure = DeviceFailure::None; // NoContactWithQev: the port did not open or the QEV did not answer
    QByteArray text;
};

// Opens link, asks the QEV for its version and closes the link again.
// Nothing is reported: the caller decides what a missing QEV means.
QevVersion QueryQevVersion(KelmLink &link);
