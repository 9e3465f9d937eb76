/*
 * Implements kelm dst from the value lists alone, without the unit. With no argument, it prints
 * each region's code and name. With a region, it prints the rule, then fills a summer-time block
 * as for the unit, decodes it back and prints the start and stop of each year.
 */
#include "CliCommand.h"
#include "CommandContext.h"
#include "DstRule.h"
#include "ExitStatus.h"
#include "FieldForm.h"
#include "TextTable.h"

#include <QCommandLineParser>
#include <QDate>

namespace {
using namespace ExitStatus;

const QString YearOption = QStringLiteral("year");

int Run(CommandContext &context, const QCommandLineParser &parser)
{
    const ValueLists &lists = context.Lists();
    QTextStream &out = context.Output().Data();
    const ValueList regions = ValueList::DaylightSavingRegions;
    const QStringList names = lists.Names(regions);
    // Without a region, one tab-separated line per row: the code, then the name.
    if (parser.positionalArguments().isEmpty()) {
        for (int row = 0; row < names.size(); ++row)
            out << lists.Codes(regions).CodeOfRow(row) << QLatin1Char('\t') << names[row] << QLatin1Char('\n');
        return Ok;
    }
    const QString region = parser.positionalArguments().at(0);
    // FindRow accepts a code or a name. A negative row means no match and becomes a usage error
    // that names the region.
    const int row = lists.FindRow(regions, region);
    if (row < 0)
        return context.UsageError(TextTable::Format(11661, {region}), QStringLiteral("kelm dst"));
    // The default first year comes from the local clock.
    qint64 year = QDate::currentDate().year();
    int status = Ok;
    // The unit keeps the first year as the years since 2000 in one byte.
    if (parser.isSet(YearOption)
        && !context.NumberOption(parser, YearOption, 2000, 2255, QStringLiteral("kelm dst"), year, status))
        return status;
    out << names[row] << QLatin1Char('\n')
        << DescribeDstRule(lists.Ini(), lists.Codes(regions), row, int(year), QLocale()) << QLatin1Char('\n');
    ImageBuffer block{};
    // Filling the block and decoding it back with FieldForm shows the dates as the unit would hold
    // them.
    FillDstBlock(block, lists.Ini(), lists.Codes(regions), row, int(year));
    const QLocale locale;
    for (const FieldForm::DstYear &dst : FieldForm::DstYears(block)) {
        // A year is left out only when both start and stop are invalid; one valid side is enough
        // to print it.
        if (!dst.start.isValid() && !dst.stop.isValid())
            continue;
        out << dst.year << QStringLiteral(": ") << FieldForm::DateTimeText(dst.start, locale)
            << QStringLiteral(" - ") << FieldForm::DateTimeText(dst.stop, locale) << QLatin1Char('\n');
    }
    return Ok;
}
}

extern const CliCommand DstCommand = {
    .name = "dst",
    .summary = "The summer-time regions, or one region's rule and its sixteen years of dates.",
    .arguments = {{"[REGION]", "A region of Values.ini, by code or name."}},
    .options = {{{YearOption}, "The first of the sixteen years (default: this year).", "Y"}},
    .device = false,
    .statuses = {Ok, Usage, FileError, OutputFailed},
    .run = Run,
};
