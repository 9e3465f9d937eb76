#pragma once

#include <QChar>

#include <functional>

class QInputMethodEvent;

// Text composed by an input method (a dead key and a letter, "´" then "e"
// giving "é") reaches a field as one commit, not as key presses. This drops
// from the committed text every character the field's key filter refuses,
// each judged as that key typed alone would be.
void FilterComposedText(QInputMethodEvent &event, const std::function<bool(QChar)> &keyPasses);
