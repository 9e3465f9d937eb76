/*
 * Turns key presses into the characters they stand for and lets one filter function veto them
 * before a field handles the key. KeyCharacter maps clipboard shortcuts, editing keys and
 * Ctrl+letter to control characters and everything else to the event's first typed character;
 * eventFilter calls the filter only for keys that yield a character and swallows the event when
 * the filter clears it.
 */
#include "KeyPressFilter.h"

#include "ComposedText.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>

KeyPressFilter::KeyPressFilter(Filter filter, QObject *parent)
    : QObject(parent)
    , m_filter(std::move(filter))
{
}

QChar KeyPressFilter::KeyCharacter(const QKeyEvent &event)
{
    // The clipboard shortcuts are checked first through the standard key sequences, so each
    // platform's own binding maps to 3, 22 or 24.
    if (event.matches(QKeySequence::Copy))
        return QChar(3);
    if (event.matches(QKeySequence::Paste))
        return QChar(22);
    if (event.matches(QKeySequence::Cut))
        return QChar(24);
    const int key = event.key();
    switch (key) {
    case Qt::Key_Backspace:
        return QChar(8);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(13);
    case Qt::Key_Escape:
        return QChar(27);
    default:
        break;
    }
    // Ctrl+A, Ctrl+Z and the like type their control character, whatever text
    // the platform attaches to the event.
    if ((event.modifiers() & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        return QChar(key - Qt::Key_A + 1);
    const QString text = event.text();
    // A key whose text is empty or a control character, such as an arrow or Tab, gives the null
    // character, which eventFilter lets pass without consulting the filter.
    if (text.isEmpty() || text.at(0).category() == QChar::Other_Control)
        return QChar();
    return text.at(0);
}

bool KeyPressFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::InputMethod) {
        // The callback tells the composer, character by character, whether the filter kept each
        // one; the event itself is never swallowed.
        FilterComposedText(*static_cast<QInputMethodEvent *>(event), [this](QChar key) {
            m_filter(key);
            return !key.isNull();
        });
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    QChar key = KeyCharacter(*static_cast<QKeyEvent *>(event));
    if (key.isNull())
        return false;
    m_filter(key);
    // True swallows the event only when the filter nulled the character; otherwise the field
    // handles the key as usual.
    return key.isNull();
}
