/*
 * Fills the About box each time the program opens it, though not when the window manager merely
 * shows it again. It adds the running program's description and version, the QEV's version text
 * asked over the box's own link, and then the maker's lines from the ini file in the program
 * folder. The lines are gathered in infoLines and put into the memo in one go, so InfoLines holds
 * exactly what the last opening showed.
 */
#include "About.h"

#include "DataSetup.h"
#include "FormPlacement.h"
#include "KelmIni.h"
#include "TextTable.h"
#include "VersionResource.h"
#include "ui_frmAbout.h"

#include <QDir>
#include <QShowEvent>

#include <algorithm>

static void InitAboutPicture()
{
    // The picture lives in this static library; make sure the linker keeps it.
    Q_INIT_RESOURCE(dialogs);
}

TfrmAbout::TfrmAbout(QWidget *mainWindow)
    : QDialog(mainWindow)
    , ui(std::make_unique<Ui::frmAbout>())
{
    InitAboutPicture();
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    QPalette memoColours = ui->mmoInfo->palette();
    memoColours.setColor(QPalette::Base, memoColours.color(QPalette::Button));
    ui->mmoInfo->setPalette(memoColours);
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmAbout::~TfrmAbout() = default;

void TfrmAbout::SetProgramFolder(const QString &folder)
{
    programFolder = folder;
}

QString TfrmAbout::ProgramFolder() const
{
    return programFolder.isEmpty() ? DataSetup::ProgramFolder() : programFolder;
}

QString TfrmAbout::QevVersionText() const
{
    return ui->lblQevVersion->text();
}

void TfrmAbout::showEvent(QShowEvent *event)
{
    // A window manager showing the dialog again after it was minimised is no new opening.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TfrmAbout::FormShow()
{
    const QString iniPath = QDir(ProgramFolder()).filePath(QLatin1String(AboutFile));
    CentreOverOwner(*this, parentWidget());
    setWindowTitle(TextTable::Text(11241));
    ui->btnOK->setText(TextTable::Text(65478));
    // Cleared first, because without this each opening would add its lines after those of the last
    // one.
    infoLines.clear();
    AddVersionLines();
    ShowQevVersion();
    AddMakerLines(iniPath);
    // Empty entries stay as blank lines, such as the separator that AddMakerLines puts before the
    // maker's lines.
    ui->mmoInfo->setPlainText(infoLines.join(u'\n'));
}

void TfrmAbout::AddLine(const QString &line)
{
    infoLines.append(line);
}

void TfrmAbout::AddVersionLines()
{
    const ProgramVersion version = RunningProgramVersion();
    AddLine(version.fileDescription);
    QString versionLine = QStringLiteral("Version: ") + version.fileVersion;
    // The comments follow a space even when they are empty: fileVersion "2.0" with empty comments
    // gives "Version: 2.0 ".
    versionLine += u' ' + version.comments;
    AddLine(versionLine);
}

void TfrmAbout::ShowQevVersion()
{
    // A QEV that is missing or silent leaves the line empty; the box opens all the same.
    const QevVersion version = qev.Ask();
    // Only the first 11 bytes of the reply are shown, read as Latin-1.
    if (version.failure == DeviceFailure::None)
        ui->lblQevVersion->setText(QStringLiteral("QEV info: ") + QString::fromLatin1(version.text.left(11)));
    else
        ui->lblQevVersion->clear();
}

void TfrmAbout::AddMakerLines(const QString &iniPath)
{
    KelmIni ini;
    ini.SetPath(iniPath);
    bool isNumber = false;
    // A value that is not a whole number makes toInt fail, for example "two"; it counts as 0 and
    // so gives the single fixed maker line.
    int lines = ini.ReadSetting(QStringLiteral("Aboutinfo"), QStringLiteral("Lines")).trimmed().toInt(&isNumber);
    if (!isNumber)
        lines = 0;
    if (lines != 0) {
        AddLine(QString());
        // Keys are numbered from 1, and a count above MaxMakerLines is cut to it. A negative count
        // adds only the blank separator line, since the loop then never runs.
        for (int i = 1; i <= std::min(lines, MaxMakerLines); ++i)
            AddLine(ini.ReadSetting(QStringLiteral("AboutInfo"), QStringLiteral("Line%1").arg(i)));
    } else {
        AddLine(QStringLiteral("VORN Electronics AB"));
    }
    // Added whichever branch ran above.
    AddLine(ini.ReadSetting(QStringLiteral("AboutInfo"), QStringLiteral("WWW")));
    AddLine(ini.ReadSetting(QStringLiteral("AboutInfo"), QStringLiteral("MAIL")));
}
