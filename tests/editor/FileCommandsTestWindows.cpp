// File commands against what Windows does where POSIX has permission bits
// and named pipes: a file another program holds open, and names Windows
// keeps for devices or refuses outright.
#include "FileCommandsFixture.h"

#include <QLineEdit>

#include <windows.h>

namespace FileCommandsTests {

// A file another program holds open, allowing others only the given sharing.
class HeldFile
{
public:
    HeldFile(const QString &path, DWORD share)
        : m_handle(CreateFileW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(path).utf16()),
                               GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                               nullptr))
    {
    }
    ~HeldFile()
    {
        if (IsHeld())
            CloseHandle(m_handle);
    }
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;
    bool IsHeld() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
};

TEST_F(FileCommands, OpenRefusesAFileAnotherProgramHoldsWithoutSharing)
{
    const QString path = Path("work/Locked.Kelm");
    ASSERT_TRUE(WriteImage(path, Image(0x99)));
    const HeldFile held(path, 0);
    ASSERT_TRUE(held.IsHeld());
    prompt.fileNames.enqueue(path);
    window->mnuFileOpenClick();
    // A file that cannot be read has no size the tool can trust either.
    EXPECT_EQ(prompt.Numbers(), QList<int>{11439});
    EXPECT_EQ(window->Data().ConfigOrigin, Origin::New);
}

// The file is replaced by renaming a finished copy over it, which Windows
// refuses while another program has it open without allowing deletion.
TEST_F(FileCommands, SaveOverAFileHeldOpenWithoutShareDeleteKeepsItWhole)
{
    const QString opened = Path("work/Dörr.Kelm");
    OpenFile(opened, 0x73, BufferSize);
    window->findChild<QLineEdit *>("edtInPassageDelay")->setText(QStringLiteral("42"));
    window->SetStatusText(QStringLiteral("before"));
    {
        const HeldFile held(opened, FILE_SHARE_READ | FILE_SHARE_WRITE);
        ASSERT_TRUE(held.IsHeld());

        window->mnuFileSaveClick();

        ASSERT_EQ(prompt.Numbers(), QList<int>{11412});
        EXPECT_EQ(prompt.shown[0].kind, Kind::Error);
        EXPECT_EQ(window->StatusText(), QStringLiteral("before"));
    }
    EXPECT_EQ(TestSupport::ReadAll(opened), Bytes(Image(0x73), BufferSize));
    EXPECT_EQ(QDir(Path("work")).entryList(QDir::Files), QStringList{QStringLiteral("Dörr.Kelm")})
        << "no copy is left beside it";

    // Once the other program lets go, the same Save goes through.
    prompt.Clear();
    window->mnuFileSaveClick();
    EXPECT_TRUE(prompt.shown.isEmpty());
    const QByteArray saved = TestSupport::ReadAll(opened);
    ASSERT_EQ(saved.size(), BufferSize);
    EXPECT_EQ(quint8(saved[Addr::InPassageDelay]), 42);
}

// Names a person may type in the file dialog that Windows keeps for devices
// or does not allow: Save As never says it saved what no file holds.
TEST_F(FileCommands, SaveAsUnderANameWindowsRefusesSavesNothing)
{
    for (const char *typed : {"NUL", "CON", "nul.txt", "a<b", "what?", "x|y"}) {
        SCOPED_TRACE(typed);
        prompt.Clear();
        window->SetStatusText(QStringLiteral("before"));

        SaveAs(Path("work/") + QLatin1String(typed));

        EXPECT_EQ(prompt.Numbers(), QList<int>{11412});
        EXPECT_EQ(window->StatusText(), QStringLiteral("before"));
    }
    EXPECT_EQ(QDir(Path("work")).entryList(QDir::Files), QStringList());
}

} // namespace FileCommandsTests
