/*
 * Tests the TfrmWriteRadioCodes dialog with a ScriptedPrompt that records message numbers instead
 * of showing them. The tests cover layout, tab order and texts, then the hex-digit filter for
 * typed keys, composed text and editing keys. They check that 11429 is reported for 0000 or FFFF
 * and that 11440 blocks writing unless all five fields hold four characters. They also cover how
 * Ask, driven through WhenShown, returns the new codes or leaves them untouched, and the round
 * trip between unit bytes and code text through KelmData.
 */
#include "DialogTestSupport.h"
#include "KelmData.h"
#include "RadioCodes.h"
#include "ScriptedPrompt.h"
#include "ModalSupport.h"
#include "TextTable.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Types the text key by key; characters the test library has no key for are
// sent as the text of an unnamed key, as a keyboard layout would.
void Type(QLineEdit *edit, const QString &text)
{
    for (const QChar c : text) {
        // ASCII characters go through keyClicks; anything else is sent as an unnamed key carrying
        // the character as its text.
        if (c.unicode() < 0x80)
            QTest::keyClicks(edit, QString(c));
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

using Codes = TfrmWriteRadioCodes::Codes;

class RadioCodesDialog : public ::testing::Test
{
protected:
    // The prompt is connected before any test, so every message lands in the recording.
    RadioCodesDialog() { dialog.SetPrompt(&prompt); }

    QLineEdit *NewEdit(int n) { return dialog.findChild<QLineEdit *>(QStringLiteral("edtRadio%1New").arg(n)); }
    QLineEdit *OldEdit(int n) { return dialog.findChild<QLineEdit *>(QStringLiteral("edtRadio%1Old").arg(n)); }
    QPushButton *Button(const char *name) { return dialog.findChild<QPushButton *>(QLatin1String(name)); }

    // Shows the dialog and gives the first new-code field the keyboard.
    QLineEdit *FocusedField(int n = 1)
    {
        // The dialog must be active for setFocus and key events to reach the field.
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        QLineEdit *edit = NewEdit(n);
        edit->setFocus();
        edit->clear();
        // Clearing after the field is cleared keeps setup messages out of the count a test checks.
        prompt.Clear();
        return edit;
    }

    // Declared before the dialog, so the prompt the dialog points to outlives it.
    ScriptedPrompt prompt;
    TfrmWriteRadioCodes dialog;
};

TEST_F(RadioCodesDialog, FormHasTheLayoutTabOrderAndTexts)
{
    EXPECT_EQ(dialog.size(), QSize(482, 273));
    // Equal minimum and maximum sizes mean the dialog cannot be resized.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    ExpectLayout(dialog, {
        {"gbxWriteRadioCodes", {8, 8, 465, 225}},
        {"lblOldRadioCode", {216, 24, 0, 0}},
        {"lblNewRadioCode", {344, 24, 0, 0}},
        {"lblRadioCodeDoorClosed", {16, 56, 0, 0}},
        {"lblRadioCodeDoorOpened", {16, 88, 0, 0}},
        {"lblRadioCodeInputClosed", {16, 120, 0, 0}},
        {"lblRadioCodeInputOpened", {16, 152, 0, 0}},
        {"lblRadioCodeTechnicalAlarms", {16, 184, 0, 0}},
        {"edtRadio1Old", {216, 48, 65, 21}},
        {"edtRadio5Old", {216, 176, 65, 21}},
        {"edtRadio1New", {344, 48, 65, 21}},
        {"edtRadio2New", {344, 80, 65, 21}},
        {"edtRadio3New", {344, 112, 65, 21}},
        {"edtRadio4New", {344, 144, 65, 21}},
        {"edtRadio5New", {344, 176, 65, 21}},
        {"btnWriteToDevice", {312, 240, 161, 26}},
        {"btnAbort", {216, 240, 91, 26}},
    });
    for (int n = 1; n <= 5; ++n) {
        EXPECT_FALSE(OldEdit(n)->isEnabled()) << n;
        EXPECT_TRUE(NewEdit(n)->isEnabled()) << n;
        // The four-character limit is what truncates longer input such as "AbCdE" and "00000".
        EXPECT_EQ(NewEdit(n)->maxLength(), 4) << n;
    }
    EXPECT_EQ(TabOrder(NewEdit(1), 7), QStringList({"edtRadio1New", "edtRadio2New", "edtRadio3New", "edtRadio4New",
                                                     "edtRadio5New", "btnWriteToDevice", "btnAbort"}));

    const std::vector<std::pair<const char *, int>> texts = {
        {"lblOldRadioCode", 11274},         {"lblNewRadioCode", 11275},
        {"lblRadioCodeDoorClosed", 11102},  {"lblRadioCodeDoorOpened", 11103},
        {"lblRadioCodeInputClosed", 11104}, {"lblRadioCodeInputOpened", 11105},
        {"lblRadioCodeTechnicalAlarms", 11273},
    };
    for (const auto &[name, number] : texts) {
        // Checks that the text exists before comparing, so a missing number is reported as missing
        // rather than as a mismatch.
        ASSERT_TRUE(TextTable::Has(number)) << number;
        EXPECT_EQ(dialog.findChild<QLabel *>(QLatin1String(name))->text(), TextTable::Text(number)) << name;
    }
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Ändra enhetens radiokoder"));
    EXPECT_EQ(Button("btnWriteToDevice")->text(), QStringLiteral("Skriv till enhet"));
    EXPECT_EQ(Button("btnAbort")->text(), QStringLiteral("Avbryt"));
}

TEST_F(RadioCodesDialog, OnlyHexDigitsReachTheField)
{
    struct Case
    {
        const char *typed;
        const char *shown;
    };
    // Non-hex letters, spaces, punctuation and non-ASCII letters are dropped. The case of hex
    // letters is kept, and a fifth digit is cut by the length limit.
    const Case cases[] = {
        {"12ab", "12ab"},   {"09AF", "09AF"}, {"g1h2", "12"}, {"x y-Z+.,", ""},
        {"AbCdE", "AbCd"}, {"12 34", "1234"}, {"åäö1", "1"},
    };
    QLineEdit *edit = FocusedField();
    for (const Case &c : cases) {
        edit->clear();
        Type(edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown)) << c.typed;
    }
}

// A dead key shows as the input method's preedit text; the composed text
// then arrives in one commit, and each of its characters is judged as a key.
TEST_F(RadioCodesDialog, ComposedTextPassesTheSameFilterAsKeys)
{
    struct Case
    {
        const char *committed;
        const char *shown;
    };
    // Each commit is added after an existing "1": "é" adds nothing, "1é" keeps only the digit, and
    // a backspace character is dropped.
    const Case cases[] = {{"é", "1"}, {"1é", "11"}, {"aB", "1aB"}, {"\x08", "1"}};
    QLineEdit *edit = FocusedField();
    for (const Case &c : cases) {
        edit->setText(QStringLiteral("1"));
        ModalSupport::ComposeText(edit, QString::fromUtf8(c.committed));
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown)) << c.committed;
    }
}

TEST_F(RadioCodesDialog, EditingAndClipboardKeysPassOtherControlKeysDoNot)
{
    QLineEdit *edit = FocusedField();
    // Home then Delete removes the "1", and Right moves past the "2", so the F lands between 2 and
    // 3.
    QTest::keyClicks(edit, "1234");
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "123");
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClick(edit, Qt::Key_Right);
    QTest::keyClicks(edit, "F");
    EXPECT_EQ(edit->text(), "2F3");

    // Ctrl+A selects the whole code, which the next digit replaces; other
    // control keys type nothing.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, "9");
    EXPECT_EQ(edit->text(), "9");
    QTest::keyClick(edit, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "9");
    edit->setText(QStringLiteral("2F3"));
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, "4");
    EXPECT_EQ(edit->text(), "2F34");

    // Cut empties the field and paste brings the code back, so the clipboard keys pass the filter.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "");
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "2F34");
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    QLineEdit *second = NewEdit(2);
    second->clear();
    QTest::keyClick(second, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(second->text(), "2F34");

    // Tab still moves on to the next field.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), second);
}

// Opened with the unit's codes, the first field has the keyboard with its
// whole code selected: the technician types the new code over it at once.
TEST_F(RadioCodesDialog, OpensWithTheFirstCodeSelectedForTyping)
{
    // SetOldCodes fills both the old and new fields, and showing the dialog selects the whole
    // first new code.
    dialog.SetOldCodes({"1A2B", "3C4D", "5E6F", "7A8B", "9C0D"});
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QLineEdit *first = NewEdit(1);
    ASSERT_EQ(QApplication::focusWidget(), first);
    EXPECT_EQ(first->selectedText(), "1A2B");
    QTest::keyClicks(QApplication::focusWidget(), "BEEF");
    EXPECT_EQ(first->text(), "BEEF");
    EXPECT_EQ(NewEdit(2)->text(), "3C4D");
}

TEST_F(RadioCodesDialog, ZeroOrAllOnesCodeIsReportedWhileTyping)
{
    struct Case
    {
        const char *typed;
        int reports;
    };
    // A code is judged once it has four characters, with any letter case. "00000" is reported only
    // once because the fifth key is refused, and shorter codes are never reported.
    const Case cases[] = {
        {"0000", 1}, {"ffff", 1}, {"FFFF", 1}, {"fFfF", 1}, {"00000", 1},
        {"0001", 0}, {"FFFE", 0}, {"000", 0},  {"00", 0},
    };
    QLineEdit *edit = FocusedField(3);
    for (const Case &c : cases) {
        edit->clear();
        prompt.Clear();
        QTest::keyClicks(edit, c.typed);
        EXPECT_EQ(prompt.Numbers(), QList<int>(c.reports, 11429)) << c.typed;
        if (c.reports) {
            EXPECT_EQ(prompt.shown.front().kind, UserPrompt::Kind::Error);
            EXPECT_EQ(edit->text(), QString::fromLatin1(c.typed).left(4)) << "the text stays as typed";
        }
    }
}

TEST_F(RadioCodesDialog, UnitCodeOfAllOnesIsReportedWhileTheFieldsAreFilled)
{
    // Filling the fields reports each FFFF even while the dialog is hidden. An empty code is not
    // reported, and the new codes start as copies of the old ones.
    dialog.SetOldCodes({"1A2B", "FFFF", "", "0012", "FFFF"});
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(prompt.Numbers(), QList<int>({11429, 11429}));
    EXPECT_EQ(dialog.OldCodes(), Codes({"1A2B", "FFFF", "", "0012", "FFFF"}));
    EXPECT_EQ(dialog.NewCodes(), dialog.OldCodes());
}

TEST_F(RadioCodesDialog, WritingNeedsFourCharactersInEveryField)
{
    const Codes full = {"1111", "2222", "3333", "4444", "5555"};
    struct Case
    {
        int field;       // 0 for none
        const char *text; // the text of that field
    };
    // Field 0 leaves all five codes full; the other rows shorten or empty one field, which must
    // give 11440 and keep the dialog open.
    const Case cases[] = {{0, ""}, {1, "111"}, {3, "3"}, {5, ""}, {2, ""}};
    for (const Case &c : cases) {
        Codes codes = full;
        if (c.field)
            codes[c.field - 1] = QString::fromLatin1(c.text);
        dialog.SetOldCodes(codes);
        // The result is reset each pass, so a stale mrOk from an earlier row cannot pass the
        // check.
        dialog.setResult(0);
        dialog.show();
        prompt.Clear();
        Button("btnWriteToDevice")->click();
        if (c.field == 0) {
            EXPECT_TRUE(prompt.Numbers().isEmpty());
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(dialog.result(), TfrmWriteRadioCodes::mrOk);
        } else {
            EXPECT_EQ(prompt.Numbers(), QList<int>({11440})) << c.field;
            EXPECT_TRUE(dialog.isVisible()) << c.field;
            EXPECT_EQ(dialog.result(), 0) << c.field;
        }
    }
}

TEST_F(RadioCodesDialog, UnitWithoutCodesCannotBeWrittenAtOnce)
{
    std::array<QString, 5> newCodes;
    // WhenShown runs the actions after Ask has opened the dialog; all-empty codes give 11440, and
    // only Abort closes it.
    WhenShown(dialog, [&] {
        Button("btnWriteToDevice")->click();
        EXPECT_EQ(prompt.Numbers(), QList<int>({11440}));
        EXPECT_TRUE(dialog.isVisible());
        Button("btnAbort")->click();
    });
    EXPECT_FALSE(dialog.Ask({"", "", "", "", ""}, newCodes));
    EXPECT_EQ(dialog.result(), TfrmWriteRadioCodes::mrAbort);
}

TEST_F(RadioCodesDialog, AbortAndCloseBoxGiveNoCodes)
{
    struct Case
    {
        const char *how;
        int result;
    };
    // Abort gives mrAbort and the close box gives mrCancel; either way Ask returns false and
    // newCodes keep their earlier values.
    const Case cases[] = {{"abort", TfrmWriteRadioCodes::mrAbort}, {"close", TfrmWriteRadioCodes::mrCancel}};
    for (const Case &c : cases) {
        Codes newCodes = {"keep", "keep", "keep", "keep", "keep"};
        WhenShown(dialog, [&] {
            QTest::keyClicks(NewEdit(1), "9");
            if (QByteArray(c.how) == "abort")
                Button("btnAbort")->click();
            else
                dialog.close();
        });
        EXPECT_FALSE(dialog.Ask({"1111", "2222", "3333", "4444", "5555"}, newCodes)) << c.how;
        EXPECT_EQ(dialog.result(), c.result) << c.how;
        EXPECT_EQ(newCodes[0], "keep") << c.how;
        EXPECT_TRUE(prompt.Numbers().isEmpty()) << c.how;
    }
}

// Enter presses the button that has the focus; in a field it presses nothing,
// as no button is the dialog's default.
TEST_F(RadioCodesDialog, EnterPressesTheFocusedButtonOnly)
{
    struct Case
    {
        const char *focus;
        bool written;
        int result;
    };
    const Case cases[] = {
        {"btnWriteToDevice", true, TfrmWriteRadioCodes::mrOk},
        {"btnAbort", false, TfrmWriteRadioCodes::mrAbort},
        {"edtRadio3New", false, TfrmWriteRadioCodes::mrAbort},
    };
    for (const Case &c : cases) {
        // Return and Enter must behave the same for each focus.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            SCOPED_TRACE(std::string(c.focus) + (key == Qt::Key_Enter ? " Enter" : " Return"));
            bool stillOpen = false;
            WhenShown(dialog, [&] {
                dialog.activateWindow();
                QWidget *target = dialog.findChild<QWidget *>(QLatin1String(c.focus));
                target->setFocus();
                QTest::keyClick(target, key);
                stillOpen = dialog.isVisible();
                if (stillOpen)
                    Button("btnAbort")->click();
            });
            Codes newCodes;
            EXPECT_EQ(dialog.Ask({"1111", "2222", "3333", "4444", "5555"}, newCodes), c.written);
            EXPECT_EQ(dialog.result(), c.result);
            // Only with a field focused does the key leave the dialog open, after which the test
            // aborts it itself.
            EXPECT_EQ(stillOpen, !c.written && QByteArray(c.focus).startsWith("edt"));
            EXPECT_TRUE(prompt.Numbers().isEmpty());
        }
    }
}

TEST_F(RadioCodesDialog, CodesRoundTripFromUnitBytesToNewBytes)
{
    // The unit's bytes 4..13 as the command reads them; the user retypes the
    // third code and confirms an all-ones code that was already there.
    const quint8 unit[10] = {0x1A, 0x2B, 0x00, 0x12, 0xFF, 0xFF, 0x80, 0x01, 0xC3, 0xD4};
    Codes oldCodes;
    for (int i = 0; i < 5; ++i)
        oldCodes[i] = KelmData::RadioCodeToText(unit[2 * i], unit[2 * i + 1]);
    EXPECT_EQ(oldCodes, Codes({"1A2B", "0012", "FFFF", "8001", "C3D4"}));

    Codes newCodes;
    WhenShown(dialog, [&] {
        QLineEdit *third = NewEdit(3);
        third->setFocus();
        third->selectAll();
        QTest::keyClicks(third, "beef");
        Button("btnWriteToDevice")->click();
    });
    ASSERT_TRUE(dialog.Ask(oldCodes, newCodes));
    EXPECT_EQ(prompt.Numbers(), QList<int>({11429})) << "FFFF reported while the fields were filled";
    EXPECT_EQ(newCodes, Codes({"1A2B", "0012", "beef", "8001", "C3D4"}));

    // "beef" converts back to 0xBE, 0xEF, and the other four codes return to the bytes they came
    // from.
    const quint8 expected[10] = {0x1A, 0x2B, 0x00, 0x12, 0xBE, 0xEF, 0x80, 0x01, 0xC3, 0xD4};
    for (int i = 0; i < 5; ++i) {
        quint8 first = 0, second = 0;
        KelmData::TextToRadioCode(newCodes[i], first, second);
        EXPECT_EQ(first, expected[2 * i]) << i;
        EXPECT_EQ(second, expected[2 * i + 1]) << i;
    }
}

TEST_F(RadioCodesDialog, EachUseOverwritesTheFieldsOfTheLastOne)
{
    Codes newCodes;
    WhenShown(dialog, [&] {
        NewEdit(1)->setText("ABCD");
        Button("btnWriteToDevice")->click();
    });
    ASSERT_TRUE(dialog.Ask({"1111", "2222", "3333", "4444", "5555"}, newCodes));
    EXPECT_EQ(newCodes[0], "ABCD");
    // The second Ask refills every field from its own old codes, so the "ABCD" from the first use
    // is gone.
    WhenShown(dialog, [&] { Button("btnWriteToDevice")->click(); });
    ASSERT_TRUE(dialog.Ask({"9999", "8888", "7777", "6666", "5555"}, newCodes));
    EXPECT_EQ(newCodes, Codes({"9999", "8888", "7777", "6666", "5555"}));
}

} // namespace
