/*
 * Tests the File menu's New, Open, Save and Save As commands through the FileCommands fixture,
 * which queues file names and answers on the scripted prompt. Each test checks what a command
 * shows and writes to disk, and the state it leaves: edited bytes, current file name, origin,
 * title and status text. The refusal cases are arranged so the order of Open's checks and Save's
 * length handling show. The file dialogs start in the current file's folder unless the origin is
 * New or that folder is gone.
 */
#include "FileCommandsFixture.h"

#include "ConfigFile.h"

#include <QFileInfo>
#include <QLineEdit>

#include <utility>
#include <vector>

namespace FileCommandsTests {

// New loads the default image without a message and sets origin New and the '(Standard)' title,
// but keeps CurrentFileName from the file opened before.
TEST_F(FileCommands, NewLoadsTheDefaultFileAndShowsItsOrigin)
{
    OpenFile(Path("work/Dörr3.Kelm"), 0x33);
    window->mnuFileNewClick();
    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_EQ(Edited(), Bytes(Image(DefaultMarker)));
    EXPECT_EQ(window->Data().ConfigOrigin, Origin::New);
    EXPECT_EQ(window->Data().CurrentFileName, Path("work/Dörr3.Kelm")) << "New keeps the last file's name";
    EXPECT_EQ(window->StatusText(), QStringLiteral("Standard konfigurationsfil öppnad"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("(Standard) - KELM konfigurering"));
}

// The default file may be longer than the image. New uses only its first 256 bytes, so the 0xEE at
// offset 299 stays out of the edited image.
TEST_F(FileCommands, NewTakesTheFirst256BytesOfALongerDefaultFile)
{
    ImageBuffer image = Image(0x44);
    image[299] = 0xEE;
    ASSERT_TRUE(WriteImage(DataDirectory() + "Default.bin", image, 300));
    window->mnuFileNewClick();
    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_EQ(Edited(), Bytes(Image(0x44)));
}

TEST_F(FileCommands, NewWithoutAReadableDefaultFileChangesNothing)
{
    struct Case
    {
        const char *what;
        int length; // -1: no file
    };
    // A missing, empty or 255-byte default file gives error 11411. The opened image, origin and
    // title stay, while the status is cleared.
    for (const Case &c : {Case{"missing", -1}, Case{"empty", 0}, Case{"short", 255}}) {
        SCOPED_TRACE(c.what);
        // Each case reopens Kept.Kelm so it starts from an opened file.
        OpenFile(Path("work/Kept.Kelm"), 0x55);
        const QString defaultFile = DataDirectory() + "Default.bin";
        QFile::remove(defaultFile);
        if (c.length >= 0) {
            ASSERT_TRUE(WriteImage(defaultFile, Image(0x66, {{0, 9}}), c.length));
        }
        window->SetStatusText(QStringLiteral("before"));

        window->mnuFileNewClick();

        EXPECT_EQ(prompt.Numbers(), QList<int>{11411});
        EXPECT_EQ(prompt.shown.value(0).kind, Kind::Error);
        EXPECT_EQ(Edited(), Bytes(Image(0x55))) << "a short file must not leave a partial image";
        EXPECT_EQ(window->Data().ConfigOrigin, Origin::Opened);
        EXPECT_EQ(window->windowTitle(), Title("Kept.Kelm"));
        EXPECT_EQ(window->StatusText(), QString());
        prompt.Clear();
    }
}

// An out-of-range byte in the default file is reported with 11418 naming the field, yet the image
// is taken whole and the status shows 11438.
TEST_F(FileCommands, NewReportsAnInvalidFieldAndStillTakesTheImage)
{
    const ImageBuffer image = Image(0x77, {{Addr::DoorClosedAlarmType, 99}});
    ASSERT_TRUE(WriteImage(DataDirectory() + "Default.bin", image));
    window->mnuFileNewClick();
    ASSERT_EQ(prompt.Numbers(), QList<int>{11418});
    EXPECT_EQ(prompt.shown[0].text, TextTable::Format(11418, {"Larm när dörr stängs : Larmtyp", "34", "99"}));
    EXPECT_EQ(Edited(), Bytes(image));
    EXPECT_EQ(window->StatusText(), TextTable::Text(11438));
}

// Open checks existence first (11441), then size (11439 for 0, 255, 257 and 300 bytes), and only
// then product type (11431). A wrong size with type 6 therefore shows only the size message.
TEST_F(FileCommands, OpenRefusesFilesInTheOrderOfItsChecks)
{
    struct Case
    {
        const char *name;
        int length; // -1: no file
        int productType;
        int text;
    };
    const Case cases[] = {
        {"Missing.Kelm", -1, 7, 11441},
        {"Long.Kelm", 257, 7, 11439},
        {"Longer.Kelm", 300, 7, 11439},
        {"Empty.Kelm", 0, 7, 11439},
        {"Short.Kelm", 255, 7, 11439},
        {"Other.Kelm", 256, 6, 11431},
        {"OtherLong.Kelm", 2048, 6, 11431},
        {"Wrong size first.Kelm", 300, 6, 11439},
    };
    OpenFile(Path("work/Kept.Kelm"), 0x55);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path("work/") + c.name;
        if (c.length >= 0) {
            ASSERT_TRUE(WriteImage(path, Image(0x99, {{Addr::ProductType, c.productType}}), c.length));
        }
        // A refused Open leaves even the status text unchanged, unlike a refused drop.
        window->SetStatusText(QStringLiteral("before"));
        prompt.fileNames.enqueue(path);

        window->mnuFileOpenClick();

        ASSERT_EQ(prompt.Numbers(), QList<int>{c.text});
        EXPECT_EQ(prompt.shown[0].kind, Kind::Error);
        // Only the missing-file text is compared in full, because it names the chosen path.
        if (c.text == 11441) {
            EXPECT_EQ(prompt.shown[0].text, TextTable::Format(11441, {path}));
        }
        EXPECT_EQ(Edited(), Bytes(Image(0x55)));
        EXPECT_EQ(window->Data().CurrentFileName, Path("work/Kept.Kelm"));
        EXPECT_EQ(window->Data().ConfigOrigin, Origin::Opened);
        EXPECT_EQ(window->windowTitle(), Title("Kept.Kelm"));
        EXPECT_EQ(window->StatusText(), QStringLiteral("before"));
        prompt.Clear();
    }
}

// A 2048-byte file with a stale checksum opens. 11435 shows as information and becomes the status,
// and the name question starts in the default folder because the origin was New.
TEST_F(FileCommands, OpenTakesTheFileAndTellsSo)
{
    const QString path = Path("work/Dörr3.Kelm");
    ImageBuffer image = Image(0x33);
    image[Addr::Crc] = 0x12; // a stale checksum is no concern of a file
    ASSERT_TRUE(WriteImage(path, image, BufferSize));
    prompt.fileNames.enqueue(path);

    window->mnuFileOpenClick();

    ASSERT_EQ(prompt.Numbers(), QList<int>{11435});
    EXPECT_EQ(prompt.shown[0].kind, Kind::Information);
    EXPECT_EQ(prompt.shown[0].text, QStringLiteral("Konfigurationsfil 'Dörr3.Kelm' öppnad"));
    EXPECT_EQ(window->StatusText(), prompt.shown[0].text);
    EXPECT_EQ(Edited(), Bytes(image));
    EXPECT_EQ(window->Data().CurrentFileName, path);
    EXPECT_EQ(window->Data().ConfigOrigin, Origin::Opened);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Dörr3.Kelm - KELM konfigurering"));
    EXPECT_EQ(prompt.fileQuestions, QStringList{window->DefaultConfigDirectory});
}

TEST_F(FileCommands, OpenAppendsTheExtensionToANameWithoutOne)
{
    ASSERT_TRUE(WriteImage(Path("work/Plain.Kelm"), Image(0x31)));
    ASSERT_TRUE(WriteImage(Path("work/Plain"), Image(0x32)));
    ASSERT_TRUE(WriteImage(Path("work/Other.bin"), Image(0x34)));
    prompt.fileNames.enqueue(Path("work/Plain"));
    window->mnuFileOpenClick();
    EXPECT_EQ(window->Data().CurrentFileName, Path("work/Plain.Kelm"));
    EXPECT_EQ(Edited(), Bytes(Image(0x31)));

    prompt.fileNames.enqueue(Path("work/Other.bin"));
    window->mnuFileOpenClick();
    EXPECT_EQ(window->Data().CurrentFileName, Path("work/Other.bin")) << "Open takes any extension picked";
    EXPECT_EQ(Edited(), Bytes(Image(0x34)));
}

// DoorMatSensorType 200 is reported with 11418, whose first argument is text 11143. No 11435 box
// follows, but the status still names the file.
TEST_F(FileCommands, OpenWithAnInvalidFieldReportsItAndTakesTheImage)
{
    const QString path = Path("work/Odd.Kelm");
    const ImageBuffer image = Image(0x35, {{Addr::DoorMatSensorType, 200}});
    ASSERT_TRUE(WriteImage(path, image));
    prompt.fileNames.enqueue(path);

    window->mnuFileOpenClick();

    ASSERT_EQ(prompt.Numbers(), QList<int>{11418}) << "the conversion message replaces the information box";
    EXPECT_EQ(prompt.shown[0].text, TextTable::Format(11418, {TextTable::Text(11143), "53", "200"}));
    EXPECT_EQ(window->StatusText(), QStringLiteral("Konfigurationsfil 'Odd.Kelm' öppnad"));
    EXPECT_EQ(Edited(), Bytes(image));
    EXPECT_EQ(window->Data().ConfigOrigin, Origin::Opened);
}

// A value beyond its field's range reaches the field whole, however long it
// is: the field's own check reports it and resets the field, the load reports
// the image's byte, and a save writes the reset value. The length limit still
// holds for typing.
TEST_F(FileCommands, OpenHandsEachOutOfRangeValueWholeToItsFieldsCheck)
{
    // Each case sets raw image bytes and names the field that shows them. It gives the messages,
    // the field text after loading, and the bytes a save writes at the address.
    struct Case
    {
        const char *what;
        std::vector<std::pair<int, int>> bytes;
        const char *field;
        QList<int> messages;
        QString shown; // the field's text after the load
        int address;
        QByteArray saved;
    };
    // Two-byte values are stored high byte first: 0x27,0x10 is 10000 and the saved 0x0E,0x10 is
    // 3600. The battery byte counts tenths of a volt, so 255 is 25,5 V and the saved 0x3C is 60,
    // or 6,0 V. Hour and minute fields reset to empty, save 0, and end with 11435 rather than
    // 11418.
    const Case cases[] = {
        {"automatic reset 10000", {{50, 0x27}, {51, 0x10}}, "edtAutoResetTime", {11422, 11418}, "3600", 50, "\x0E\x10"},
        {"automatic reset 65535", {{50, 0xFF}, {51, 0xFF}}, "edtAutoResetTime", {11422, 11418}, "3600", 50, "\x0E\x10"},
        {"time outside 20000", {{54, 0x4E}, {55, 0x20}}, "edtMaxTimeOutsideDoor", {11423, 11418}, "3600", 54,
         "\x0E\x10"},
        {"in passage 250", {{49, 250}}, "edtInPassageDelay", {11420, 11418}, "240", 49, "\xF0"},
        {"battery 25,5 V", {{66, 255}}, "edtBatteryLowLimit", {11426, 11418}, "6", 66, "\x3C"},
        {"battery 10,0 V", {{66, 100}}, "edtBatteryLowLimit", {11426, 11418}, "6", 66, "\x3C"},
        {"activation hour 150", {{91, 1}, {92, 150}}, "edtActivationHour", {11442, 11435}, "", 92,
         QByteArray(1, '\0')},
        {"inactivation hour 24", {{94, 24}}, "edtInactivationHour", {11442, 11435}, "", 94, QByteArray(1, '\0')},
        {"inactivation minute 255", {{95, 255}}, "edtInactivationMinute", {11443, 11435}, "", 95,
         QByteArray(1, '\0')},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto *field = window->findChild<QLineEdit *>(QLatin1String(c.field));
        ASSERT_NE(field, nullptr);
        // Read before the load and compared after it, so a long value reaches the field without
        // changing the typing limit.
        const int typingLimit = field->maxLength();
        ImageBuffer image = Image(0x40);
        for (const auto &[address, value] : c.bytes)
            image[address] = quint8(value);
        const QString path = Path(QStringLiteral("work/Case%1.Kelm").arg(++n));
        ASSERT_TRUE(WriteImage(path, image));
        prompt.Clear();
        prompt.fileNames.enqueue(path);

        window->mnuFileOpenClick();

        EXPECT_EQ(prompt.Numbers(), c.messages);
        EXPECT_EQ(field->text().toStdString(), c.shown.toStdString());
        EXPECT_EQ(field->maxLength(), typingLimit);
        // After the load the image still holds the raw byte; only the save below writes the
        // field's reset value.
        EXPECT_EQ(window->Data().EditedImage[c.address], image[c.address]) << "the image keeps the byte";
        // The origin is Opened, so Save writes back to the same path without asking.
        window->mnuFileSaveClick();
        EXPECT_EQ(TestSupport::ReadAll(path).mid(c.address, c.saved.size()).toHex(), c.saved.toHex());
    }
}

// No name is queued, so the Open dialog gives none. No message shows, the origin stays New, and
// the start-up status 11438 remains.
TEST_F(FileCommands, CancelledOpenChangesNothing)
{
    window->mnuFileOpenClick();
    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_EQ(window->Data().ConfigOrigin, Origin::New);
    EXPECT_EQ(window->StatusText(), TextTable::Text(11438));
}

// Open and Save As both start from the current file's folder for every origin except New. When
// that folder does not exist they fall back to DefaultConfigDirectory.
TEST_F(FileCommands, DialogsStartInTheCurrentFilesFolderUnlessNewOrGone)
{
    ASSERT_TRUE(QDir().mkpath(Path("work/elsewhere")));
    OpenFile(Path("work/elsewhere/A.Kelm"), 0x21);

    struct Case
    {
        Origin origin;
        bool folderExists;
        QString expected;
    };
    const QString fileFolder = Path("work/elsewhere");
    const QString standard = window->DefaultConfigDirectory;
    const Case cases[] = {
        {Origin::New, true, standard},
        {Origin::Opened, true, fileFolder},
        {Origin::Saved, true, fileFolder},
        {Origin::ReadFromUnit, true, fileFolder},
        {Origin::WrittenToUnit, true, fileFolder},
        {Origin::ReadFromUnit, false, standard},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.origin));
        window->Data().CurrentFileName = c.folderExists ? Path("work/elsewhere/A.Kelm") : Path("work/gone/A.Kelm");
        window->Data().ConfigOrigin = c.origin;
        prompt.fileQuestions.clear();
        window->mnuFileOpenClick();
        // No names are queued, so both dialogs are cancelled and only record their starting
        // folders.
        window->mnuFileSaveAsClick();
        EXPECT_EQ(prompt.fileQuestions, QStringList({c.expected, c.expected}));
    }
    EXPECT_TRUE(prompt.shown.isEmpty());
}

// After New, ReadFromUnit or WrittenToUnit, Save behaves like Save As. It asks once for a name,
// writes there, leaves the old file untouched and sets origin Saved.
TEST_F(FileCommands, SaveAfterNewOrAReadAsksForAName)
{
    for (Origin origin : {Origin::New, Origin::ReadFromUnit, Origin::WrittenToUnit}) {
        SCOPED_TRACE(int(origin));
        window->Data().CurrentFileName = Path("work/Old.Kelm");
        ASSERT_TRUE(WriteImage(Path("work/Old.Kelm"), Image(0x10)));
        window->Data().ConfigOrigin = origin;
        prompt.fileQuestions.clear();
        prompt.fileNames.enqueue(Path(QStringLiteral("work/New%1.Kelm").arg(int(origin))));

        window->mnuFileSaveClick();

        EXPECT_EQ(prompt.fileQuestions.size(), 1);
        EXPECT_EQ(TestSupport::ReadAll(Path("work/Old.Kelm")), Bytes(Image(0x10)));
        EXPECT_EQ(TestSupport::ReadAll(Path(QStringLiteral("work/New%1.Kelm").arg(int(origin)))), Edited());
        EXPECT_EQ(window->Data().ConfigOrigin, Origin::Saved);
        EXPECT_EQ(window->windowTitle(), Title(QStringLiteral("New%1.Kelm").arg(int(origin))));
    }
}

// With origin Opened, Save writes straight to the opened path. The typed 42 reaches InPassageDelay
// and the marker is kept. The status shows the saved text, and the origin stays Opened rather than
// becoming Saved.
TEST_F(FileCommands, SaveWritesTheOpenedFileWithoutAQuestion)
{
    const QString path = Path("work/Dörr3.Kelm");
    OpenFile(path, 0x33);
    window->findChild<QLineEdit *>("edtInPassageDelay")->setText(QStringLiteral("42"));
    window->SetStatusText(QString());

    window->mnuFileSaveClick();

    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_TRUE(prompt.fileQuestions.isEmpty());
    const QByteArray saved = TestSupport::ReadAll(path);
    ASSERT_EQ(saved.size(), ImageSize);
    EXPECT_EQ(quint8(saved[Addr::InPassageDelay]), 42);
    EXPECT_EQ(quint8(saved[MarkerAddress]), 0x33);
    EXPECT_EQ(window->StatusText(), QStringLiteral("Konfigurationsfilen sparad"));
    EXPECT_EQ(window->Data().ConfigOrigin, Origin::Opened);
    EXPECT_EQ(window->windowTitle(), Title("Dörr3.Kelm"));
}

// Saving over a 2048-byte file writes the image and pads up to the old length with 0xFF. Save As
// onto another 2048-byte file does the same after Yes to the overwrite question. A 256-byte target
// stays 256 bytes.
TEST_F(FileCommands, SavingOverA2048ByteFileKeepsItsLengthWithFiller)
{
    const QString opened = Path("work/Long.Kelm");
    OpenFile(opened, 0x44, BufferSize);
    window->mnuFileSaveClick();
    QByteArray saved = TestSupport::ReadAll(opened);
    ASSERT_EQ(saved.size(), BufferSize);
    EXPECT_EQ(saved.left(ImageSize), Edited());
    EXPECT_EQ(saved.mid(ImageSize), QByteArray(BufferSize - ImageSize, '\xFF'));

    const QString other = Path("work/OtherLong.Kelm");
    ASSERT_TRUE(WriteImage(other, Image(0x45), BufferSize));
    prompt.answers.enqueue(Answer::Yes);
    SaveAs(other);
    saved = TestSupport::ReadAll(other);
    ASSERT_EQ(saved.size(), BufferSize);
    EXPECT_EQ(saved.mid(ImageSize), QByteArray(BufferSize - ImageSize, '\xFF'));

    const QString shortFile = Path("work/Short.Kelm");
    ASSERT_TRUE(WriteImage(shortFile, Image(0x46)));
    prompt.answers.enqueue(Answer::Yes);
    SaveAs(shortFile);
    EXPECT_EQ(TestSupport::ReadAll(shortFile).size(), ImageSize);
}

TEST_F(FileCommands, SaveAsGivesTheFileTheKelmExtension)
{
    struct Case
    {
        const char *typed;
        const char *saved;
    };
    // Any extension after the last dot of the file name becomes '.Kelm'. Dots in folder names are
    // ignored, and '.kelm' gets its case changed. Title and status follow the saved name.
    const Case cases[] = {
        {"work/Dörr4.txt", "work/Dörr4.Kelm"},
        {"work/Plain", "work/Plain.Kelm"},
        {"work/two.dots.bin", "work/two.dots.Kelm"},
        {"work/small.kelm", "work/small.Kelm"},
        {"work/dotted.dir/Name", "work/dotted.dir/Name.Kelm"},
    };
    ASSERT_TRUE(QDir().mkpath(Path("work/dotted.dir")));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        SaveAs(Path(c.typed));
        EXPECT_TRUE(prompt.shown.isEmpty());
        // The folder holds the saved name and not the typed one (on Windows,
        // where names differ not by case alone, the two may be one file).
        const QStringList names = QDir(QFileInfo(Path(c.saved)).path()).entryList(QDir::Files);
        EXPECT_TRUE(names.contains(QFileInfo(Path(c.saved)).fileName())) << names.join(u'|').toStdString();
        EXPECT_FALSE(names.contains(QFileInfo(Path(c.typed)).fileName())) << names.join(u'|').toStdString();
        EXPECT_EQ(TestSupport::ReadAll(Path(c.saved)), Edited());
        EXPECT_EQ(window->Data().CurrentFileName, Path(c.saved));
        EXPECT_EQ(window->windowTitle(), Title(QFileInfo(Path(c.saved)).fileName()));
        EXPECT_EQ(window->StatusText(), TextTable::Text(11415));
    }
}

// The overwrite question concerns the final name: Taken.txt becomes Taken.Kelm, which exists, so
// 11413 asks with Yes and No. No leaves the file and state untouched, while Yes writes and sets
// origin Saved.
TEST_F(FileCommands, SaveAsAsksBeforeOverwritingTheFinalName)
{
    const QString target = Path("work/Taken.Kelm");
    ASSERT_TRUE(WriteImage(target, Image(0x71)));
    window->SetStatusText(QStringLiteral("before"));

    prompt.answers.enqueue(Answer::No);
    SaveAs(Path("work/Taken.txt"));
    ASSERT_EQ(prompt.Numbers(), QList<int>{11413});
    EXPECT_EQ(prompt.shown[0].kind, Kind::Information);
    EXPECT_EQ(prompt.shown[0].buttons, UserPrompt::Buttons::YesNo);
    EXPECT_EQ(TestSupport::ReadAll(target), Bytes(Image(0x71)));
    EXPECT_EQ(window->Data().ConfigOrigin, Origin::New);
    EXPECT_EQ(window->windowTitle(), Title("(Standard)"));
    EXPECT_EQ(window->StatusText(), QStringLiteral("before"));

    prompt.Clear();
    prompt.answers.enqueue(Answer::Yes);
    SaveAs(Path("work/Taken.txt"));
    EXPECT_EQ(prompt.Numbers(), QList<int>{11413});
    EXPECT_EQ(TestSupport::ReadAll(target), Edited());
    EXPECT_EQ(window->Data().CurrentFileName, target);
    EXPECT_EQ(window->Data().ConfigOrigin, Origin::Saved);
}

// A read-only target is refused with information 11303, with no overwrite question before it.
// Origin, name and status stay as before.
TEST_F(FileCommands, SaveAsRefusesAReadOnlyTarget)
{
    const QString target = Path("work/Locked.Kelm");
    ASSERT_TRUE(WriteImage(target, Image(0x72)));
    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    window->SetStatusText(QStringLiteral("before"));

    SaveAs(target);

    ASSERT_EQ(prompt.Numbers(), QList<int>{11303});
    EXPECT_EQ(prompt.shown[0].kind, Kind::Information);
    EXPECT_EQ(TestSupport::ReadAll(target), Bytes(Image(0x72)));
    EXPECT_EQ(window->Data().ConfigOrigin, Origin::New);
    EXPECT_EQ(window->Data().CurrentFileName, QString());
    EXPECT_EQ(window->StatusText(), QStringLiteral("before"));
}

TEST_F(FileCommands, AFailedWriteKeepsTheOldFile)
{
    // Save tries a read-only file and fails; Save As onto a folder fails to write.
    const QString opened = Path("work/Locked.Kelm");
    OpenFile(opened, 0x73, BufferSize);
    window->findChild<QLineEdit *>("edtInPassageDelay")->setText(QStringLiteral("42"));
    // Write permission is removed only after the open, so Open succeeds and only the later Save
    // fails.
    ASSERT_TRUE(QFile::setPermissions(opened, QFileDevice::ReadOwner));
    window->SetStatusText(QStringLiteral("before"));

    window->mnuFileSaveClick();

    // The failed save shows error 11412, and the file keeps its 2048 bytes with the old content.
    ASSERT_EQ(prompt.Numbers(), QList<int>{11412});
    EXPECT_EQ(prompt.shown[0].kind, Kind::Error);
    EXPECT_EQ(TestSupport::ReadAll(opened), Bytes(Image(0x73), BufferSize));
    EXPECT_EQ(window->StatusText(), QStringLiteral("before"));
    EXPECT_EQ(window->windowTitle(), Title("Locked.Kelm"));

    prompt.Clear();
    const QString folder = Path("work/Folder.Kelm");
    ASSERT_TRUE(QDir().mkpath(folder));
    prompt.answers.enqueue(Answer::Yes);
    // 'Folder' becomes Folder.Kelm, which is an existing folder, so the overwrite question comes
    // before the failing write.
    SaveAs(Path("work/Folder"));
    EXPECT_EQ(prompt.Numbers(), QList<int>({11413, 11412}));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(window->Data().CurrentFileName, folder) << "Save As has taken the name before the write";
    EXPECT_EQ(window->Data().ConfigOrigin, Origin::Saved);
    EXPECT_EQ(window->windowTitle(), Title("Folder.Kelm"));
}

// An empty InPassageDelay is refused with 11419, naming text 11122 and an empty value. This
// happens before either command writes or asks for a name, and Save also clears the status.
TEST_F(FileCommands, ARefusedFieldStopsSaveAndSaveAsBeforeAnything)
{
    const QString opened = Path("work/Kept.Kelm");
    OpenFile(opened, 0x74);
    window->findChild<QLineEdit *>("edtInPassageDelay")->setText(QString());
    window->SetStatusText(QStringLiteral("before"));

    window->mnuFileSaveClick();
    ASSERT_EQ(prompt.Numbers(), QList<int>{11419});
    EXPECT_EQ(prompt.shown[0].text, TextTable::Format(11419, {TextTable::Text(11122), QString()}));
    EXPECT_EQ(window->StatusText(), QString());
    EXPECT_EQ(TestSupport::ReadAll(opened), Bytes(Image(0x74)));

    prompt.Clear();
    window->mnuFileSaveAsClick();
    EXPECT_EQ(prompt.Numbers(), QList<int>{11419});
    EXPECT_TRUE(prompt.fileQuestions.isEmpty()) << "no name is asked for";
    EXPECT_EQ(window->Data().ConfigOrigin, Origin::Opened);
}

// Cancelling the name question writes no file into work and keeps the status and origin as they
// were.
TEST_F(FileCommands, CancelledSaveAsWritesNothing)
{
    window->SetStatusText(QStringLiteral("before"));
    window->mnuFileSaveAsClick();
    EXPECT_EQ(prompt.fileQuestions.size(), 1);
    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_EQ(window->Data().ConfigOrigin, Origin::New);
    EXPECT_EQ(window->StatusText(), QStringLiteral("before"));
    EXPECT_EQ(QDir(Path("work")).entryList(QDir::Files), QStringList());
}

} // namespace FileCommandsTests
