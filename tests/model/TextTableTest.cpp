/*
 * Tests TextTable against the tables built into the program: looking up texts by number, switching
 * between Swedish and English, filling placeholders, and parsing raw table bytes. The current
 * language is process-wide state set through static calls. Each test therefore starts from Swedish
 * and is put back to Swedish afterwards. Format looks a pattern up by number and then fills it the
 * same way FormatPattern does, so the two are checked separately.
 */
#include "TextTable.h"

#include <gtest/gtest.h>

// The loader, the unescaping and the language switch, through the tables built
// into the program.

namespace {

class TextTableTest : public ::testing::Test
{
protected:
    // SetUp asserts that Swedish loads, so every test starts from a known table. TearDown resets
    // the language even when a test stops halfway after switching to English; otherwise English
    // would leak into whichever test runs next.
    void SetUp() override { ASSERT_TRUE(TextTable::SetLanguage(QStringLiteral("sv"))); }
    void TearDown() override { TextTable::SetLanguage(QStringLiteral("sv")); }
};

// The expected text is kept as UTF-8 bytes and turned into a QString with fromUtf8 only when it is
// compared, so Swedish letters survive the source encoding.
struct TextCase
{
    int number;
    const char *text; // UTF-8
};

TEST_F(TextTableTest, SwedishTextsComeOutExactly)
{
    // Escaped line breaks and doubled backslashes in the table must come out as real newlines and
    // single backslashes. Leading blanks, as in 11517, must be kept exactly.
    const TextCase cases[] = {
        {10001, "KELM konfigurering"},
        {10103, "&Öppna..."},
        {10105, "Spara so&m..."},
        {11418, "Fel vid konvertering av data!\nVärdet i fältet '%s' är ogiltigt.\nAdress %s innehåller %s.\n"
                "Var vänlig kontakta VORN Electronics"},
        {11405, "Strömbrytaren på KELM måste nu slås av och sedan på för att starta klockan.\n\n"
                "OBS! Utan batterier stannar klockan i KELM."},
        {11441, "Kunde ej hitta ej filen '%s'."},
        {11501, "Varning:\nAutomatisk återsällning av larm är ej implementerad i program v1.x!\n"
                "Programvaran i KELM måste uppgraderas för att kunna använda automatisk återställning."},
        {11517, " dddd 'i' mmmm 'kl' hh:nn:ss"},
        {11601, "(Avläst från KELM)"},
        {11701, "\\VORN\\KELM Programmer (SE)\\"},
        {65479, "&Avbryt"},
        {65486, "Avbryt"},
    };
    // Has is checked as well as Text, because Text alone would also return something for a number
    // the table lacks.
    for (const auto &c : cases) {
        EXPECT_TRUE(TextTable::Has(c.number)) << c.number;
        EXPECT_EQ(TextTable::Text(c.number), QString::fromUtf8(c.text)) << c.number;
    }
}

// For a number missing from the table, Text gives the number in angle brackets, e.g. 11433 gives
// "<11433>", so the gap shows on screen instead of an empty label.
TEST_F(TextTableTest, UnknownNumberShowsTheNumber)
{
    EXPECT_FALSE(TextTable::Has(11433));
    EXPECT_EQ(TextTable::Text(11433), QStringLiteral("<11433>"));
}

// A refused switch, whether to the unknown "xx" or to an empty code, returns false and leaves both
// the language name and the loaded texts as they were. Text 11701 is identical in both languages.
TEST_F(TextTableTest, SwitchesToEnglishAndRefusesAnUnknownLanguage)
{
    EXPECT_EQ(TextTable::Language(), QStringLiteral("sv"));
    ASSERT_TRUE(TextTable::SetLanguage(QStringLiteral("en")));
    EXPECT_EQ(TextTable::Language(), QStringLiteral("en"));
    EXPECT_EQ(TextTable::Text(10001), QStringLiteral("KELM configuration"));
    EXPECT_EQ(TextTable::Text(11701), QStringLiteral("\\VORN\\KELM Programmer (SE)\\"));

    EXPECT_FALSE(TextTable::SetLanguage(QStringLiteral("xx")));
    EXPECT_FALSE(TextTable::SetLanguage(QString()));
    EXPECT_EQ(TextTable::Language(), QStringLiteral("en"));
    EXPECT_EQ(TextTable::Text(10001), QStringLiteral("KELM configuration"));

    ASSERT_TRUE(TextTable::SetLanguage(QStringLiteral("sv")));
    EXPECT_EQ(TextTable::Text(10001), QStringLiteral("KELM konfigurering"));
}

// Placeholders are filled in the order they appear. For example, 11418 has three %s, which become
// "Larmtyp", "34" and "250". In 11511 the third argument goes into a %d.
TEST_F(TextTableTest, FormatFillsPlaceholdersInOrder)
{
    EXPECT_EQ(TextTable::Format(11418, {QStringLiteral("Larmtyp"), QStringLiteral("34"), QStringLiteral("250")}),
              QString::fromUtf8("Fel vid konvertering av data!\nVärdet i fältet 'Larmtyp' är ogiltigt.\n"
                                "Adress 34 innehåller 250.\nVar vänlig kontakta VORN Electronics"));
    EXPECT_EQ(TextTable::Format(11419, {QStringLiteral("Inpassagetid (s)"), QStringLiteral("abc")}),
              QString::fromUtf8("Ogiltigt parametervärde!\nFältet 'Inpassagetid (s)' innehåller 'abc'.\n"
                                "Kontrollera fältet och försök sedan igen."));
    // The adjustment of the daylight-saving description is a %d.
    EXPECT_EQ(TextTable::Format(11511, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("60")}),
              QString::fromUtf8("Sommartidsomställning:\nStart datum/tid: A\nStopp datum/tid: B\nJustering: 60 minuter."));
}

// Each placeholder takes the next argument. A missing argument becomes nothing and a surplus one
// is dropped. Inserted text is not scanned again, so an argument of "%s" stays literal. "%%" gives
// one %, and a % followed by anything else is copied as it is.
TEST(TextTableFormat, PatternEdgeCases)
{
    const struct
    {
        const char *pattern;
        QStringList args;
        const char *expected;
    } cases[] = {
        {"%s - %s", {"(Standard)", "KELM konfigurering"}, "(Standard) - KELM konfigurering"},
        {"%s%s", {"/data", "\\VORN\\"}, "/data\\VORN\\"},
        {"a %s b %s", {"1"}, "a 1 b "},         // a missing argument leaves nothing
        {"a %s", {"1", "2"}, "a 1"},            // a surplus argument is ignored
        {"%s", {"%s"}, "%s"},                   // an argument is not scanned again
        {"100%% %d", {"7"}, "100% 7"},
        {"50% off %", {}, "50% off %"},         // a lone % stays
    };
    for (const auto &c : cases)
        EXPECT_EQ(TextTable::FormatPattern(QString::fromUtf8(c.pattern), c.args), QString::fromUtf8(c.expected)) << c.pattern;
}

// Several kinds of line are skipped: a line starting with "#", an empty line, a line without a
// tab, a line whose number is not numeric, and a line with an empty number. The leading UTF-8 BOM
// and a trailing \r are dropped. Escapes are read left to right, so "\\\\n" is one backslash
// followed by n, not a line break. This leaves four texts.
TEST(TextTableParse, ReadsEscapesAndSkipsWhatIsNotAText)
{
    const QByteArray contents = "\xEF\xBB\xBF"
                                "10001\tfirst\r\n"
                                "# 10002\tcomment\n"
                                "\n"
                                "no tab here\n"
                                "abc\tnot a number\n"
                                "\t11111\n"
                                "10003\tline\\nbreak and back\\\\slash\\\\n\n"
                                "10004\t trailing blank \n"
                                "10005\t\xC3\xA5\xC3\xA4\xC3\xB6\n";
    const auto texts = TextTable::Parse(contents);
    EXPECT_EQ(texts.size(), 4);
    EXPECT_EQ(texts.value(10001), QStringLiteral("first"));
    EXPECT_FALSE(texts.contains(10002));
    EXPECT_EQ(texts.value(10003), QStringLiteral("line\nbreak and back\\slash\\n"));
    EXPECT_EQ(texts.value(10004), QStringLiteral(" trailing blank "));
    EXPECT_EQ(texts.value(10005), QString::fromUtf8("åäö"));
}

} // namespace
