/*
 * Checks the main window's menus against a fixed table and drives them as a user would. Menus()
 * gives each menu's object name, text-table number and items in order. The fixture hands the
 * window a ScriptedPrompt before each test, so commands that ask something get a scripted answer.
 * Tests that send keys or events call ShowActive first. The tests cover the menu bar's layout, the
 * Ctrl shortcuts from several fields, the region list's popup menu following its enabled state,
 * and the About command opening its box modally.
 */
#include "About.h"
#include "ScriptedPrompt.h"
#include "TextTable.h"
#include "Unit1.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

struct MenuItemCase
{
    const char *name; // a separator when text is 0
    int text;
    QKeySequence shortcut;
};

struct MenuCase
{
    const char *name;
    int text;
    std::vector<MenuItemCase> items;
};

const std::vector<MenuCase> &Menus()
{
    // A function-local static is built once on first call, so every Menus() call in the loops
    // below indexes the same vector.
    static const std::vector<MenuCase> menus = {
        {"mnuFile",
         10101,
         {{"mnuFileNew", 10102, QKeySequence(Qt::CTRL | Qt::Key_N)},
          {"mnuFileOpen", 10103, QKeySequence(Qt::CTRL | Qt::Key_O)},
          {"N2", 0, {}},
          {"mnuFileSave", 10104, QKeySequence(Qt::CTRL | Qt::Key_S)},
          {"mnuFileSaveAs", 10105, {}},
          {"N1", 0, {}},
          {"mnuFileSelectDefaultDirectory", 10106, {}},
          {"mnuFileHistory", 11681, {}},
          {"N3", 0, {}},
          {"mnuFileExit", 10107, {}}}},
        {"mnuCom",
         10108,
         {{"mnuComReadFromDevice", 10109, QKeySequence(Qt::CTRL | Qt::Key_R)},
          {"mnuComWriteToDevice", 10110, QKeySequence(Qt::CTRL | Qt::Key_W)},
          {"mnuComCompareWithDevice", 11680, {}},
          {"N4", 0, {}},
          {"mnuComChangeDeviceRadioCodes", 10111, {}}}},
        {"mnuHelp", 10112, {{"mnuHelpAbout", 10113, {}}}},
    };
    return menus;
}

class MainWindowMenus : public ::testing::Test
{
protected:
    // Declared before window, so it is built first and destroyed last, and the pointer SetUp hands
    // the window stays valid for the window's whole life.
    ScriptedPrompt prompt;
    TfrmMain window;

    void SetUp() override { window.SetPrompt(&prompt); }

    // Searches every descendant of the window for an object of type T with this name; the result
    // is null when none matches.
    template <typename T> T *Find(const char *name) const
    {
        return window.findChild<T *>(QLatin1String(name));
    }

    void ShowActive()
    {
        window.show();
        window.activateWindow();
        // Key clicks and context-menu events reach the window only while it is active, so this
        // waits until the platform reports it so.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

TEST_F(MainWindowMenus, MenuBarHoldsTheMenusItemsSeparatorsTextsAndShortcutsInOrder)
{
    const QList<QAction *> bar = window.menuBar()->actions();
    // The top-level counts must match first, so the bar[m] indexing below stays in range.
    ASSERT_EQ(bar.size(), qsizetype(Menus().size()));
    for (size_t m = 0; m < Menus().size(); ++m) {
        const MenuCase &menuCase = Menus()[m];
        SCOPED_TRACE(menuCase.name);
        // Each top-level action of the bar carries the QMenu it opens; a null here means a plain
        // action where a menu was expected.
        QMenu *menu = bar[qsizetype(m)]->menu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), QLatin1String(menuCase.name));
        EXPECT_EQ(menu->title(), TextTable::Text(menuCase.text));
        const QList<QAction *> items = menu->actions();
        ASSERT_EQ(items.size(), qsizetype(menuCase.items.size()));
        for (size_t i = 0; i < menuCase.items.size(); ++i) {
            const MenuItemCase &item = menuCase.items[i];
            SCOPED_TRACE(item.name);
            QAction *action = items[qsizetype(i)];
            EXPECT_EQ(action->objectName(), QLatin1String(item.name));
            // An action must be a separator exactly where the table's number is 0, and never
            // elsewhere.
            EXPECT_EQ(action->isSeparator(), item.text == 0);
            if (item.text) {
                EXPECT_EQ(action->text(), TextTable::Text(item.text));
            }
            // Items with {} in the table, separators included, must have an empty shortcut.
            EXPECT_EQ(action->shortcut(), item.shortcut);
        }
    }
    // The texts are the table's, not placeholders for missing numbers.
    EXPECT_EQ(Find<QMenu>("mnuFile")->title(), QStringLiteral("&Arkiv"));
    EXPECT_EQ(Find<QAction>("mnuFileOpen")->text(), QStringLiteral("&Öppna..."));
}

struct ShortcutCase
{
    const char *action;
    Qt::Key key;
};

// The five items that carry a Ctrl shortcut in Menus(), each with the key pressed together with
// Control.
const ShortcutCase Shortcuts[] = {
    {"mnuFileNew", Qt::Key_N},
    {"mnuFileOpen", Qt::Key_O},
    {"mnuFileSave", Qt::Key_S},
    {"mnuComReadFromDevice", Qt::Key_R},
    {"mnuComWriteToDevice", Qt::Key_W},
};

TEST_F(MainWindowMenus, ShortcutsRunTheirCommandsFromAnyField)
{
    ShowActive();
    // Four different fields take focus in turn, so each shortcut is shown to work wherever the
    // cursor sits.
    for (const char *fieldName : {"edtInPassageDelay", "cbbxDoorClosedAlarmType", "cbEnableTimeSchedule",
                                  "edtBatteryLowLimit"}) {
        for (const ShortcutCase &s : Shortcuts) {
            SCOPED_TRACE(std::string(fieldName) + " " + s.action);
            QWidget *field = Find<QWidget>(fieldName);
            field->setFocus();
            // A fresh spy each round counts only this key press, and exactly one trigger is
            // expected.
            QSignalSpy triggered(Find<QAction>(s.action), &QAction::triggered);
            QTest::keyClick(field, s.key, Qt::ControlModifier);
            EXPECT_EQ(triggered.count(), 1);
            // A command may have shown a message on the way; answer it and go on.
            window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        }
    }
}

TEST_F(MainWindowMenus, RegionListOpensItsPopupMenuOnlyWhileEnabled)
{
    ShowActive();
    auto *regions = Find<QComboBox>("cbbxDaylightSavingTimeRegion");
    auto *popup = Find<QMenu>("pumnuDST");
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->actions().size(), 1);
    QAction *view = popup->actions().first();
    EXPECT_EQ(view->objectName(), QStringLiteral("pumnuView"));
    EXPECT_EQ(view->text(), TextTable::Text(10201));

    // A point inside the combo box in its own coordinates; the event carries it both local and
    // mapped to the screen, as a real right click would.
    const QPoint at(10, 5);
    auto rightClick = [&] {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, regions->mapToGlobal(at));
        QCoreApplication::sendEvent(regions, &event);
        // Lets a popup that the event queued actually show before isVisible is read.
        QCoreApplication::processEvents();
    };

    // The window builds the region list disabled, so the first click tests that state.
    ASSERT_FALSE(regions->isEnabled());
    rightClick();
    EXPECT_FALSE(popup->isVisible());

    regions->setEnabled(true);
    rightClick();
    EXPECT_TRUE(popup->isVisible());
    // Closed before the list is disabled, so the last check cannot pass or fail on the popup still
    // open from the previous step.
    popup->close();

    regions->setEnabled(false);
    rightClick();
    EXPECT_FALSE(popup->isVisible());
}

} // namespace

TEST_F(MainWindowMenus, AboutOpensTheAboutBoxModallyOverTheWindow)
{
    ShowActive();
    TfrmAbout about(&window);
    // Points the box at a port path that does not exist; the last check expects QevVersionText to
    // be empty then.
    about.Qev().SetPortName(QStringLiteral("/nonexistent/qev"));
    window.SetAboutForm(&about);
    bool shownModally = false;
    // If the box is shown modally, this zero-delay timer runs inside its event loop while
    // trigger() has not yet returned. It records what it sees there and accepts the box, so
    // trigger() can return.
    QTimer::singleShot(0, &about, [&] {
        shownModally = about.isVisible() && about.isModal();
        about.accept();
    });
    Find<QAction>("mnuHelpAbout")->trigger();
    EXPECT_TRUE(shownModally);
    EXPECT_EQ(about.windowTitle(), TextTable::Text(11241));
    EXPECT_TRUE(about.QevVersionText().isEmpty());
}
