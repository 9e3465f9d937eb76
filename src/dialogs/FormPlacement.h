#pragma once

class QWidget;

// Moves a dialog so that it sits centred over its owner window (over the
// screen when there is no owner or it is not shown yet); the halves are
// rounded toward zero, so a dialog wider than its owner overhangs both sides
// alike.
void CentreOverOwner(QWidget &form, const QWidget *owner);
