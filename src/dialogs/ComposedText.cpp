#include "ComposedText.h"

#include <QInputMethodEvent>

void FilterComposedText(QInputMethodEvent &event, const std::function<bool(QChar)> &keyPasses)
{
    const QString committed = event.commitString();
    QString kept;
    // A control character in committed text would be inserted as it is, not
    // act as the editing key it stands for, so none is kept.
    for (const QChar c : committed) {
        if (c.category() != QChar::Other_Control && keyPasses(c))
            kept += c;
    }
    if (kept != committed)
        event.setCommitString(kept, event.replacementStart(), event.replacementLength());
}
