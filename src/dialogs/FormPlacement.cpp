#include "FormPlacement.h"

#include <QScreen>
#include <QWidget>

void CentreOverOwner(QWidget &form, const QWidget *owner)
{
    // Before any window of the tool shows (a box during start-up) the screen
    // stands in for the owner.
    QRect area;
    if (owner && owner->isVisible())
        area = owner->frameGeometry();
    else if (const QScreen *screen = form.screen())
        area = screen->availableGeometry();
    else
        return;
    const QSize size = form.frameGeometry().size();
    form.move(area.left() + (area.width() - size.width()) / 2,
              area.top() + (area.height() - size.height()) / 2);
}
