/*
 * Checks, for several pairs of text language and default locale, that the labels and controls of
 * every group box fit. This covers the main window and three dialogs: nothing may leave its box,
 * run under the box's title or overlap a sibling. SetUp switches the text table and the default
 * QLocale, and TearDown puts back Swedish, so later tests start from the same defaults. The main
 * window case first loads a unit image with a set production date, so the date fields hold a real
 * locale short date. Labels are measured by their drawn text, not their geometry, so a label box
 * wider than its text is not taken as an overlap.
 */
#include "About.h"
#include "ConfigImage.h"
#include "RadioCodes.h"
#include "ScriptedPrompt.h"
#include "SelectFolder.h"
#include "TestSupport.h"
#include "TextTable.h"
#include "Unit1.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>

#include <algorithm>

namespace {

// A label's text as drawn: its width on one line, or the height it needs when
// it wraps within its width.
QRect TextRect(const QLabel *label)
{
    const QFontMetrics metrics(label->font());
    const QRect box = label->geometry();
    // A wrapped label keeps its width and takes the height Qt gives for that width; an unwrapped
    // one is as wide as its text's advance, which can exceed its geometry, so text running past
    // its box is caught.
    if (label->wordWrap())
        return QRect(box.topLeft(), QSize(box.width(), label->heightForWidth(box.width())));
    return QRect(box.topLeft(), QSize(metrics.horizontalAdvance(label->text()), metrics.height()));
}

// The rectangle a child takes inside its parent: a label its text, anything
// else its geometry.
QRect Footprint(const QWidget *w)
{
    if (auto *label = qobject_cast<const QLabel *>(w))
        return TextRect(label);
    return w->geometry();
}

bool Measured(const QWidget *w)
{
    // Only visible, non-empty labels, line edits, combo boxes, buttons (check boxes included) and
    // plain text edits count; frames such as divider rules and hidden widgets are left out of both
    // the inside and the overlap checks.
    return w->isVisibleTo(w->window()) && !w->geometry().isEmpty()
           && (qobject_cast<const QLabel *>(w) || qobject_cast<const QLineEdit *>(w)
               || qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractButton *>(w)
               || qobject_cast<const QPlainTextEdit *>(w));
}

// Every label and control of each group box lies inside the box, clear of
// the box's title, and no two of them overlap.
void ExpectEveryGroupFits(const QWidget &form)
{
    for (const QGroupBox *group : form.findChildren<QGroupBox *>()) {
        const QFontMetrics titleMetrics(group->font());
        QRect inside = group->rect();
        // A titled box's usable area starts below one line of its font, so with a title font 15
        // pixels high every child must start at y 15 or lower down; an untitled box uses its whole
        // rect.
        inside.setTop(group->title().isEmpty() ? 0 : titleMetrics.height());
        QList<const QWidget *> children;
        for (const QWidget *child : group->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (Measured(child))
                children.append(child);
        for (const QWidget *child : children) {
            const QRect rect = Footprint(child);
            EXPECT_TRUE(inside.contains(rect))
                << child->objectName().toStdString() << " leaves " << group->objectName().toStdString() << ": "
                << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height() << " in "
                << inside.width() << "x" << inside.height();
            for (const QWidget *other : children) {
                // Comparing pointers tests each unordered pair once and never a widget against
                // itself.
                if (other <= child)
                    continue;
                EXPECT_FALSE(rect.intersects(Footprint(other)))
                    << child->objectName().toStdString() << " overlaps " << other->objectName().toStdString()
                    << " in " << group->objectName().toStdString();
            }
        }
    }
}

struct FitCase
{
    const char *language;
    QLocale locale; // the short date of the product fields and the clock
};

void PrintTo(const FitCase &c, std::ostream *out)
{
    *out << c.language << " " << c.locale.name().toStdString();
}

class LayoutFit : public ::testing::TestWithParam<FitCase>
{
protected:
    void SetUp() override
    {
        // An unknown language fails the case at once instead of measuring fallback text.
        ASSERT_TRUE(TextTable::SetLanguage(QLatin1String(GetParam().language)));
        QLocale::setDefault(GetParam().locale);
    }
    void TearDown() override
    {
        // Restored whatever the parameter was, so tests run after this suite see Swedish texts and
        // dates.
        TextTable::SetLanguage(QStringLiteral("sv"));
        QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    }
};

TEST_P(LayoutFit, MainWindowLabelsAndControlsStayClearAndInsideTheirGroups)
{
    ScriptedPrompt prompt;
    TfrmMain window;
    window.SetPrompt(&prompt);
    // A unit read with a production date and a running clock, so the date
    // fields hold the locale's short date.
    ImageBuffer image{};
    const QByteArray shipped = TestSupport::ReadAll(TestSupport::BinPath("Default.b"));
    // The shipped default image must be exactly one image long, or the copy below would overrun
    // the buffer or leave its tail zero.
    ASSERT_EQ(shipped.size(), ImageSize);
    std::copy(shipped.begin(), shipped.end(), image.begin());
    // Each byte holds two decimal digits, 20 24 05 14, which the assertion below expects to show
    // as 14 May 2024 in the locale's short format.
    image[Addr::ProductionCentury] = 0x20;
    image[Addr::ProductionYear] = 0x24;
    image[Addr::ProductionMonth] = 0x05;
    image[Addr::ProductionDay] = 0x14;
    window.Fields().ImageToControls(image, Origin::ReadFromUnit);
    window.show();
    auto *date = window.findChild<QLineEdit *>(QStringLiteral("edtProductionDate"));
    ASSERT_EQ(date->text(), GetParam().locale.toString(QDate(2024, 5, 14), QLocale::ShortFormat));
    // The production date field must be wide enough for the whole date, e.g. "14 May 2024" under
    // the C locale.
    EXPECT_GE(date->width(), date->fontMetrics().horizontalAdvance(date->text()));
    ExpectEveryGroupFits(window);
}

TEST_P(LayoutFit, DialogsLabelsAndControlsStayClearAndInsideTheirGroups)
{
    QWidget owner;
    TfrmWriteRadioCodes codes(&owner);
    TfrmSelectDirectory folder(&owner);
    TfrmAbout about(&owner);
    about.Qev().SetPortName(QStringLiteral("/dev/kelm-test-no-such-port"));
    for (QDialog *dialog : {static_cast<QDialog *>(&codes), static_cast<QDialog *>(&folder),
                            static_cast<QDialog *>(&about)}) {
        // Failures name the dialog's class, since the same check runs for all three.
        SCOPED_TRACE(dialog->metaObject()->className());
        dialog->show();
        ExpectEveryGroupFits(*dialog);
        // Hidden before the next dialog is shown, so only one is on screen at a time.
        dialog->hide();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, LayoutFit,
                         ::testing::Values(FitCase{"sv", QLocale(QLocale::Swedish, QLocale::Sweden)},
                                           FitCase{"en", QLocale(QLocale::English, QLocale::UnitedStates)},
                                           // Short dates longer than ten characters
                                           // ("14 May 2024" under the C locale).
                                           FitCase{"en", QLocale::c()},
                                           FitCase{"en", QLocale(QLocale::Croatian, QLocale::Croatia)},
                                           FitCase{"sv", QLocale(QLocale::Hungarian, QLocale::Hungary)}),
                         [](const auto &info) {
                             // Gives names such as "sv_sv_SE" or "en_C", so every language and
                             // locale pair has its own test name.
                             return std::string(info.param.language) + "_"
                                    + info.param.locale.name().toStdString();
                         });

} // namespace
