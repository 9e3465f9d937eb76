/*
 * Checks how the editor window handles dropped files, both through the file commands'
 * HandleDroppedFiles and through Qt drag-enter and drop events sent to the window. Each test
 * writes image files under the work folder and drops them. It then compares the recorded prompts,
 * the edited bytes, the configuration origin, the current file name, the window title and the
 * status text. In these cases an accepted drop leaves the dropped image as the edited one with
 * origin Opened. A refused drop leaves the default image with origin New.
 */
#include "FilesFixture.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <QWindow>

namespace {

// Starts the window and then clears the prompt record, so each test sees only the messages its own
// drops cause.
class DroppedFiles : public FilesFixture
{
protected:
    void SetUp() override
    {
        FilesFixture::SetUp();
        Start();
        prompt.Clear();
    }
};

// Dropping more than one file at once is refused as a whole with message 11436. Neither file is
// read, so the default image, the New origin and an empty status text remain.
TEST_F(DroppedFiles, TwoFilesAtOnceLoadNothing)
{
    ASSERT_TRUE(WriteImage(Path("work/A.Kelm"), Image(0x01)));
    ASSERT_TRUE(WriteImage(Path("work/B.Kelm"), Image(0x02)));
    window->Files().HandleDroppedFiles({Path("work/A.Kelm"), Path("work/B.Kelm")});
    EXPECT_EQ(prompt.Numbers(), QList<int>{11436});
    EXPECT_EQ(Edited(), Bytes(Image(DefaultMarker)));
    EXPECT_EQ(window->Data().ConfigOrigin, Origin::New);
    EXPECT_EQ(window->StatusText(), QString());
}

// The extension test ignores case: .kelm, .KELM and .Kelm all pass at 256 bytes. A 2048-byte file
// passes whatever its name.
TEST_F(DroppedFiles, TakesAKelmFileOrAny2048ByteFile)
{
    struct Case
    {
        const char *name;
        int length;
    };
    const Case cases[] = {
        {"Small.kelm", 256}, {"Capitals.KELM", 256}, {"Mixed.Kelm", 256},
        {"Long.bin", 2048},  {"NoExtension", 2048},  {"Long.KELM", 2048},
    };
    // Pre-increment gives each case the next marker, 0x11 for the first, so every loaded image
    // differs from the one before and a load that silently failed would show.
    quint8 marker = 0x10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path("work/") + c.name;
        ASSERT_TRUE(WriteImage(path, Image(++marker), c.length));
        window->Files().HandleDroppedFiles({path});
        EXPECT_TRUE(prompt.shown.isEmpty()) << "no message box on success";
        EXPECT_EQ(Edited(), Bytes(Image(marker)));
        EXPECT_EQ(window->Data().CurrentFileName, path);
        EXPECT_EQ(window->Data().ConfigOrigin, Origin::Opened);
        EXPECT_EQ(window->windowTitle(), Title(c.name));
        // The status text is message 11435 filled with the bare file name, not the full path,
        // matching the title.
        EXPECT_EQ(window->StatusText(), TextTable::Format(11435, {c.name}));
    }
}

// Every refused case must leave the state as the fixture started it. Wrong sizes and the folder
// show 11437. Product type 6 shows 11432 even at an accepted size of 256 or 2048 bytes.
TEST_F(DroppedFiles, RefusesOtherFilesAndKeepsTheConfiguration)
{
    struct Case
    {
        const char *name;
        int length; // -1: a folder
        int productType;
        int text;
    };
    const Case cases[] = {
        {"Small.bin", 256, 7, 11437},   {"NoExtension", 256, 7, 11437}, {"Odd.Kelm", 300, 7, 11437},
        {"Short.Kelm", 255, 7, 11437},  {"Folder.Kelm", -1, 7, 11437},  {"Other.Kelm", 256, 6, 11432},
        {"Other.bin", 2048, 6, 11432},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path("work/") + c.name;
        // A folder named like a Kelm file is refused with the same message as a wrong size.
        if (c.length < 0) {
            ASSERT_TRUE(QDir().mkpath(path));
        } else {
            ASSERT_TRUE(WriteImage(path, Image(0x99, {{Addr::ProductType, c.productType}}), c.length));
        }
        // The status is set beforehand so the checks below show that a refused drop clears it
        // rather than keeping it.
        window->SetStatusText(QStringLiteral("before"));
        window->Files().HandleDroppedFiles({path});
        EXPECT_EQ(prompt.Numbers(), QList<int>{c.text});
        EXPECT_EQ(Edited(), Bytes(Image(DefaultMarker)));
        EXPECT_EQ(window->Data().ConfigOrigin, Origin::New);
        EXPECT_EQ(window->Data().CurrentFileName, QString());
        EXPECT_EQ(window->windowTitle(), Title("(Standard)"));
        EXPECT_EQ(window->StatusText(), QString());
        // Empties the record so the next case's message list starts empty.
        prompt.Clear();
    }
}

// An out-of-range field value is reported through message 11418, but the image is still loaded
// byte for byte. The status text stays empty instead of the 11435 text a clean drop gives.
TEST_F(DroppedFiles, AnInvalidFieldIsReportedAndTheFileTaken)
{
    const QString path = Path("work/Odd.Kelm");
    const ImageBuffer image = Image(0x21, {{Addr::InputOpenedAlarmType, 50}});
    ASSERT_TRUE(WriteImage(path, image));
    window->Files().HandleDroppedFiles({path});
    ASSERT_EQ(prompt.Numbers(), QList<int>{11418});
    EXPECT_EQ(prompt.shown[0].text, TextTable::Format(11418, {"Larm när ingång öppnas : Larmtyp", "37", "50"}));
    EXPECT_EQ(window->StatusText(), QString());
    EXPECT_EQ(Edited(), Bytes(image));
    EXPECT_EQ(window->Data().ConfigOrigin, Origin::Opened);
    EXPECT_EQ(window->windowTitle(), Title("Odd.Kelm"));
}

// Drives the real drag path: the drag-enter carrying a file URL must be accepted before the drop
// is delivered, and the drop then loads the file like HandleDroppedFiles. The space and ö in the
// name check that the URL comes back as the same local path.
TEST_F(DroppedFiles, TheWindowTakesADropOfFileUrls)
{
    const QString path = Path("work/Dörr 5.Kelm");
    ASSERT_TRUE(WriteImage(path, Image(0x22)));
    EXPECT_TRUE(window->acceptDrops());

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    // The window's centre is used; the drag-enter event takes a QPoint while the drop event takes
    // a QPointF.
    const QPointF where(window->width() / 2, window->height() / 2);
    QDragEnterEvent enter(where.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &drop);

    EXPECT_TRUE(drop.isAccepted());
    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_EQ(window->Data().CurrentFileName, path);
    EXPECT_EQ(Edited(), Bytes(Image(0x22)));

    // Two URLs in one drop get the same refusal as two dropped files, message 11436.
    QMimeData two;
    two.setUrls({QUrl::fromLocalFile(path), QUrl::fromLocalFile(Path("work/Other.Kelm"))});
    // Confirms that both URLs are held, so the refusal below comes from the count.
    ASSERT_EQ(two.urls().size(), 2);
    QDragEnterEvent enterTwo(where.toPoint(), Qt::CopyAction, &two, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &enterTwo);
    QDropEvent dropTwo(where, Qt::CopyAction, &two, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &dropTwo);
    EXPECT_EQ(prompt.Numbers(), QList<int>{11436});
}

// Some file managers offer the path as plain text beside the file's URL. A
// drop on an edit field, enabled or not, still reaches the window through the
// window system's choice of target, and loads the file.
TEST_F(DroppedFiles, AFileDroppedOnAnEditFieldIsTheWindowsDrop)
{
    // The window must be shown to have a QWindow. The events go to that QWindow, as the window
    // system delivers them, so Qt itself picks the widget under the point.
    window->show();
    QWindow *screenWindow = window->windowHandle();
    ASSERT_NE(screenWindow, nullptr);
    quint8 marker = 0x40;
    // Each field gets its own file and a marker counting up from 0x41.
    for (const char *name : {"edtOutPassageDelay", "edtBatteryLowLimit", "edtMaxTimeOutsideDoor"}) {
        SCOPED_TRACE(name);
        auto *field = window->findChild<QLineEdit *>(QLatin1String(name));
        ASSERT_NE(field, nullptr);
        const QString path = Path(QStringLiteral("work/%1.Kelm").arg(QLatin1String(name)));
        // Every image holds 7 at OutPassageDelay, so that field reading 7 afterwards shows the
        // drop refilled the fields.
        ASSERT_TRUE(WriteImage(path, Image(++marker, {{Addr::OutPassageDelay, 7}})));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        // The plain-text path beside the URL; a line edit that handled the drop itself would
        // insert this text.
        data.setText(QStringLiteral("/"));
        // The centre of the field in window coordinates, so the drop lands on the field.
        const QPoint where = field->mapTo(window.get(), field->rect().center());

        QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(screenWindow, &enter);
        QDragMoveEvent move(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(screenWindow, &move);
        QDropEvent drop(QPointF(where), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(screenWindow, &drop);

        EXPECT_TRUE(drop.isAccepted());
        EXPECT_EQ(window->Data().CurrentFileName, path);
        EXPECT_EQ(Edited(), Bytes(Image(marker, {{Addr::OutPassageDelay, 7}})));
        // The field must not have taken the '/' text.
        EXPECT_FALSE(field->text().contains(u'/')) << field->text().toStdString();
        EXPECT_EQ(window->findChild<QLineEdit *>(QStringLiteral("edtOutPassageDelay"))->text(), QStringLiteral("7"));
    }
}

} // namespace
