/*
 * Tests reading, sizing, saving and loading of configuration images. A read copies exactly the
 * first 256 bytes into an ImageBuffer and leaves it unchanged on failure. Save writes 256 bytes,
 * or 2048 when the file already has that length. Each of the four loaders checks size, extension
 * and product type in its own way and returns 0 or the number of a refusal text. Images start
 * filled with 0x5A, so any byte a call wrote, or failed to write, shows up.
 */
#include "ConfigFileFixture.h"
#include "TextTable.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

TEST_F(ConfigFileTest, ReadTakesTheFirst256Bytes)
{
    // Byte i of the file holds i, so image[200] == 200 shows the offset. image[256] keeping 0x5A
    // shows that only 256 bytes are copied, even from 300 or 2048.
    for (int length : {256, 300, 2048}) {
        const QString name = Make(QStringLiteral("f%1.Kelm").arg(length), FileBytes(length));
        ImageBuffer image = Filled(0x5A);
        ASSERT_TRUE(KelmData::ReadConfigFile(name, image)) << length;
        EXPECT_EQ(image[0], 0);
        EXPECT_EQ(image[200], 200);
        EXPECT_EQ(image[255], 255);
        EXPECT_EQ(image[256], 0x5A) << "bytes after the image are not the file's";
    }
}

TEST_F(ConfigFileTest, FailedReadLeavesTheImageUntouched)
{
    QDir(dir.path()).mkdir("folder.Kelm");
    // One byte short, empty, absent, a directory and an empty name must each fail without writing
    // into the image.
    const std::vector<QString> names = {
        Make("short.Kelm", FileBytes(255)),
        Make("empty.Kelm", QByteArray()),
        Path("missing.Kelm"),
        Path("folder.Kelm"),
        QString(),
    };
    for (const QString &name : names) {
        ImageBuffer image = Filled(0x5A);
        EXPECT_FALSE(KelmData::ReadConfigFile(name, image)) << name.toStdString();
        EXPECT_EQ(image, Filled(0x5A)) << name.toStdString();
    }
}

TEST_F(ConfigFileTest, SizeOfRegularFilesOnly)
{
    QDir(dir.path()).mkdir("folder.Kelm");
    EXPECT_EQ(KelmData::ConfigFileSize(Make("a.Kelm", FileBytes(2048))), 2048u);
    EXPECT_EQ(KelmData::ConfigFileSize(Make("b.Kelm", FileBytes(257))), 257u);
    EXPECT_EQ(KelmData::ConfigFileSize(Make("c.Kelm", QByteArray())), 0u);
    EXPECT_EQ(KelmData::ConfigFileSize(Path("missing.Kelm")), 0u);
    EXPECT_EQ(KelmData::ConfigFileSize(Path("folder.Kelm")), 0u);
    EXPECT_EQ(KelmData::ConfigFileSize(QString()), 0u);
    // /dev/zero is no regular file, so it reports 0 although it could be read for ever.
    EXPECT_EQ(KelmData::ConfigFileSize(QStringLiteral("/dev/zero")), 0u);
}

TEST_F(ConfigFileTest, SaveLengthFollowsTheExistingFile)
{
    struct Case
    {
        QString name;
        int existing; // -1: no file yet
        int written;
    };
    // No file, or 256 or 300 bytes, gives a 256-byte file. Only an existing 2048-byte file keeps
    // its length, with bytes 256 onwards set to 0xFF.
    const std::vector<Case> cases = {
        {"new.Kelm", -1, 256},
        {"short.Kelm", 256, 256},
        {"odd.Kelm", 300, 256},
        {"long.Kelm", 2048, 2048},
    };
    for (const Case &c : cases) {
        if (c.existing >= 0)
            Make(c.name, QByteArray(c.existing, char(0x33)));
        ImageBuffer image = Filled(0x11);
        image[248] = 7;
        ASSERT_TRUE(ConfigFile::Save(image, Path(c.name))) << c.name.toStdString();
        const QByteArray written = Contents(c.name);
        ASSERT_EQ(written.size(), c.written) << c.name.toStdString();
        EXPECT_EQ(written.left(256), QByteArray(reinterpret_cast<const char *>(image.data()), 256));
        if (c.written == 2048) {
            EXPECT_EQ(written.mid(256), QByteArray(1792, char(0xFF)));
        }
    }
}

TEST_F(ConfigFileTest, SaveKeepsTheStoredCrc)
{
    ImageBuffer image{};
    image[248] = 7;
    image[224] = 0x12; // stale on purpose
    ASSERT_TRUE(ConfigFile::Save(image, Path("stale.Kelm")));
    // Offset 224 holds the stored CRC, and Save writes it back as given instead of working it out
    // again.
    EXPECT_EQ(quint8(Contents("stale.Kelm")[224]), 0x12);
}

TEST_F(ConfigFileTest, RefusedWritesLeaveTheTarget)
{
    const QByteArray old = FileBytes(256);
    const QString readOnly = Make("readonly.Kelm", old);
    // With no write bit left, IsReadOnly reports true, WriteConfigFile refuses and the old bytes
    // stay.
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    EXPECT_TRUE(ConfigFile::IsReadOnly(readOnly));
    EXPECT_FALSE(KelmData::WriteConfigFile(Filled(0), readOnly, 256));
    EXPECT_EQ(Contents("readonly.Kelm"), old);

    QDir(dir.path()).mkdir("folder.Kelm");
    EXPECT_FALSE(KelmData::WriteConfigFile(Filled(0), Path("folder.Kelm"), 256));
    EXPECT_TRUE(QFileInfo(Path("folder.Kelm")).isDir());

    // A path through folders that do not exist and an empty name are refused as well.
    EXPECT_FALSE(KelmData::WriteConfigFile(Filled(0), Path("no/such/folder/x.Kelm"), 256));
    EXPECT_FALSE(KelmData::WriteConfigFile(Filled(0), QString(), 256));

    const QString writable = Make("writable.Kelm", old);
    EXPECT_FALSE(ConfigFile::IsReadOnly(writable));
    EXPECT_FALSE(ConfigFile::IsReadOnly(Path("missing.Kelm")));
}

TEST(ConfigFileNames, KelmExtension)
{
    const std::vector<std::pair<QString, bool>> cases = {
        {"/a/b.kelm", true},       {"/a/b.Kelm", true},     {"/a/b.KELM", true},
        {"b.KeLm", true},          {".kelm", true},         {"C:\\x\\b.Kelm", true},
        {"/a.kelm/b", false},      {"/a/b.kelm.txt", false}, {"/a/b", false},
        {"/a/b.kel", false},       {"/a/b.kelmx", false},   {"", false},
    };
    for (const auto &[name, expected] : cases)
        EXPECT_EQ(ConfigFile::HasKelmExtension(name), expected) << name.toStdString();
}

// One row per file and loader: the text that refuses it, or 0.
TEST_F(ConfigFileTest, LoadChecksOfEveryLoader)
{
    using Loader = std::function<int(const QString &, ImageBuffer &)>;
    // Wrapping the loaders in std::function lets one table name a loader in each row.
    const Loader New = ConfigFile::LoadDefault;
    const Loader Open = ConfigFile::LoadOpened;
    const Loader Dropped = ConfigFile::LoadDropped;
    const Loader CommandLine = ConfigFile::LoadCommandLine;
    struct Case
    {
        const char *column;
        Loader load;
        QString name;
        int length;        // -1: no file
        quint8 productType;
        int refusal;
    };
    QDir(dir.path()).mkdir("folder.Kelm");
    // In these rows New accepts any file of at least 256 bytes and ignores the product type. Open
    // ignores the extension but needs 256 or 2048 bytes. Dropped accepts 256 bytes only with a
    // kelm extension in any letter case, and 2048 bytes under other names. CommandLine needs the
    // kelm extension and 256 or 2048 bytes. Product type 7 passes, and 6 or 3 is refused with its
    // own text.
    const std::vector<Case> cases = {
        {"New", New, "Default.bin", 256, 7, 0},
        {"New", New, "Default300.bin", 300, 6, 0}, // first 256 bytes, product type unchecked
        {"New", New, "DefaultShort.bin", 255, 7, 11411},
        {"New", New, "DefaultMissing.bin", -1, 7, 11411},

        {"Open", Open, "a.Kelm", 256, 7, 0},
        {"Open", Open, "b.Kelm", 2048, 7, 0},
        {"Open", Open, "c.txt", 256, 7, 0},
        {"Open", Open, "missing.Kelm", -1, 7, 11441},
        {"Open", Open, "d.Kelm", 257, 7, 11439},
        {"Open", Open, "e.Kelm", 300, 7, 11439},
        {"Open", Open, "f.Kelm", 0, 7, 11439},
        {"Open", Open, "folder.Kelm", -1, 7, 11439},
        {"Open", Open, "g.Kelm", 256, 6, 11431},

        {"Dropped", Dropped, "h.kelm", 256, 7, 0},
        {"Dropped", Dropped, "i.KELM", 256, 7, 0},
        {"Dropped", Dropped, "j.bin", 2048, 7, 0},
        {"Dropped", Dropped, "noextension", 2048, 7, 0},
        {"Dropped", Dropped, "k.txt", 256, 7, 11437},
        {"Dropped", Dropped, "l.kelm", 300, 7, 11437},
        {"Dropped", Dropped, "m.kelm", 255, 7, 11437},
        {"Dropped", Dropped, "n.kelm", 256, 6, 11432},
        {"Dropped", Dropped, "o.bin", 2048, 6, 11432},

        {"CommandLine", CommandLine, "p.Kelm", 256, 7, 0},
        {"CommandLine", CommandLine, "q.KELM", 2048, 7, 0},
        {"CommandLine", CommandLine, "r.txt", 256, 7, 11439},
        {"CommandLine", CommandLine, "s.kelm", 255, 7, 11439},
        {"CommandLine", CommandLine, "t.kelm", 512, 7, 11439},
        {"CommandLine", CommandLine, "u.kelm", 256, 3, 11431},
    };
    for (const Case &c : cases) {
        const std::string label = std::string(c.column) + " " + c.name.toStdString();
        // Length -1 means the file is never made, which gives the missing-file rows.
        const QString name = c.length >= 0 ? Make(c.name, FileBytes(c.length, c.productType)) : Path(c.name);
        ImageBuffer image = Filled(0x5A);
        EXPECT_EQ(c.load(name, image), c.refusal) << label;
        // A refused file must leave the image at 0x5A and name a text TextTable knows. An accepted
        // file must fill only the first 256 bytes, product type included.
        if (c.refusal != 0) {
            EXPECT_EQ(image, Filled(0x5A)) << label << ": a refused file changes nothing";
            EXPECT_TRUE(TextTable::Has(c.refusal)) << label;
        } else {
            EXPECT_EQ(image[100], 100) << label;
            EXPECT_EQ(image[248], c.productType) << label;
            EXPECT_EQ(image[256], 0x5A) << label;
        }
    }
}

TEST_F(ConfigFileTest, StaleCrcLoadsWithoutComplaint)
{
    QByteArray bytes = FileBytes(256);
    // Zeroing offset 224 spoils the stored CRC. LoadOpened still returns 0, and only CheckImageCrc
    // finds the mismatch.
    bytes[224] = char(0x00);
    const QString name = Make("stale.Kelm", bytes);
    ImageBuffer image{};
    EXPECT_EQ(ConfigFile::LoadOpened(name, image), 0);
    EXPECT_FALSE(KelmData::CheckImageCrc(image));
}

} // namespace
