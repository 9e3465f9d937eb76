#include "CodeList.h"
#include "KelmData.h"
#include "TestSupport.h"
#include "WindowFixture.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <optional>

namespace {
// A value of the field's bytes beyond what the field may hold, or none when
// every value of its width is one the field takes.
std::optional<quint32> OutOfRange(const FieldInfo &field, const CodeList &codes)
{
    switch (field.encoding) {
    case FieldEncoding::Flag:
        return 2; // shown as off, as anything but 1
    case FieldEncoding::ListCode:
        for (int code = 255; code >= 0; --code) {
            if (codes.RowOfCode(code) < 0)
                return quint32(code);
        }
        return std::nullopt;
    case FieldEncoding::Byte:
    case FieldEncoding::Word:
    case FieldEncoding::Tenths:
    case FieldEncoding::ScheduleTime: {
        const quint32 largest = field.width == 1 ? 0xFF : 0xFFFF;
        if (field.limit <= 0 || quint32(field.limit) >= largest)
            return std::nullopt;
        return largest;
    }
    default:
        return 0xFFFFFFFF; // every byte of the field 0xFF
    }
}

struct Verdicts
{
    bool shown = false;   // kelm show finds nothing wrong
    bool written = false; // kelm write gets past its check of the fields
};
}

// Every field of the table, holding a value it may not hold, goes through the
// window's transfer and through kelm show and kelm write: the window refuses
// it (a range message or the transfer's own) exactly when kelm does.
class FrontEndsTest : public WindowFixture
{
protected:
    Verdicts KelmVerdicts(const ImageBuffer &image)
    {
        const QString file = home.filePath(QStringLiteral("case.Kelm"));
        EXPECT_TRUE(TestSupport::WriteAll(file, QByteArray(reinterpret_cast<const char *>(image.data()), ImageSize)));
        const auto run = [&](const QStringList &arguments) {
            QProcess kelm;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("HOME"), home.path());
            environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
            environment.insert(QStringLiteral("ProgramData"), home.filePath(QStringLiteral("data"))); // Windows
            environment.remove(QStringLiteral("KELM_PORT"));
            kelm.setProcessEnvironment(environment);
            kelm.start(TestSupport::BinPath(QStringLiteral("kelm")),
                       QStringList{QStringLiteral("--values"), TestSupport::BinPath(QStringLiteral("Values.i"))}
                           + arguments);
            EXPECT_TRUE(kelm.waitForFinished(30000));
            return kelm.exitCode();
        };
        Verdicts verdicts;
        verdicts.shown = run({QStringLiteral("show"), file}) == 0;
        // The fields are checked before any port is looked for: 4 refuses,
        // 5 (no QEV at a port that does not exist) comes after the check.
        const int write = run({QStringLiteral("write"), file, QStringLiteral("--port"),
                               home.filePath(QStringLiteral("no-such-port"))});
        EXPECT_TRUE(write == 4 || write == 5) << write;
        verdicts.written = write == 5;
        return verdicts;
    }
};

TEST_F(FrontEndsTest, WindowAndKelmRefuseTheSameValues)
{
    const QByteArray shipped = TestSupport::ReadAll(TestSupport::BinPath(QStringLiteral("Default.b")));
    ASSERT_GE(shipped.size(), ImageSize);
    int walked = 0;
    for (const FieldInfo &field : Fields::All()) {
        if (!field.control)
            continue;
        const CodeList &codes = window->Lists().Codes(field.list);
        const std::optional<quint32> value = OutOfRange(field, codes);
        if (!value)
            continue;
        ImageBuffer image{};
        std::copy_n(shipped.constData(), ImageSize, reinterpret_cast<char *>(image.data()));
        for (int i = 0; i < field.width; ++i) {
            const int shift = 8 * (field.width - 1 - i);
            image[field.address + i] = shift < 32 ? quint8(*value >> shift) : quint8(0xFF);
        }
        image[Addr::Crc] = KelmData::ImageCrc(image);
        const std::string what = std::string(field.name) + " = " + std::to_string(*value);

        prompt.Clear();
        const bool refused = window->Fields().ImageToControls(image, Origin::Opened).has_value();
        const bool windowRefuses = refused || !prompt.shown.isEmpty();
        const Verdicts kelm = KelmVerdicts(image);
        EXPECT_EQ(kelm.shown, !windowRefuses) << what;
        EXPECT_EQ(kelm.written, !windowRefuses) << what;
        ++walked;
    }
    EXPECT_GE(walked, 20);
}
