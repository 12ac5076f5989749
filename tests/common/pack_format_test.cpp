/*
 * Checks the pack format tables and the text helpers built on them. Every Cyrillic text is a _w
 * literal, so expected values are code-page bytes. The format tests read the tables by record kind
 * and version: tags, field counts, names, per-field marks, allowed predecessors, letters and file
 * names. The text tests cover detecting a file's code page, splitting lines, taking fields apart,
 * writing them, and checking a value before it is written.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codec/cp1251.h"
#include "pack_file/pack_format.h"
#include "pack_file/pack_text.h"

using namespace packfile;
using namespace codec::literals;

namespace {

// The order matches the columns of counts in FieldCountsOfEveryRecordInEveryVersion, which indexes
// this array by position.
constexpr Version kAllVersions[] = {Version::V1_0, Version::V1_1, Version::V1_2, Version::V1_3};

}  // namespace

TEST(PackFormat, TagsNameTheNineRecordKinds) {
    const std::pair<std::string_view, Record> cases[] = {
        {"ЗГЛВ"_w, Record::Header}, {"ПАЧК"_w, Record::Pack},         {"ТИПД"_w, Record::DocType},
        {"ПУ-1"_w, Record::Pu1},    {"ПУ-2"_w, Record::Pu2},          {"ДВИЖ"_w, Record::Movement},
        {"ПУ-3"_w, Record::Pu3},    {"НЧСЛ"_w, Record::Accrual},      {"СТАЖ"_w, Record::Seniority},
    };
    for (const auto& [text, record] : cases) {
        EXPECT_EQ(tag(record), text);
        EXPECT_EQ(recordOfTag(text), record);
    }
    // Tags match exactly: a lowercase spelling, a leading unit mark, an empty text and an unknown
    // form number are all rejected.
    EXPECT_FALSE(recordOfTag("згла"_w));
    EXPECT_FALSE(recordOfTag("<ПУ-1"_w));
    EXPECT_FALSE(recordOfTag(""));
    EXPECT_FALSE(recordOfTag("ПУ-4"_w));
    // formOfCode accepts only form tags: ПУ-2 maps to its record, while the movement tag is
    // rejected even though it is a valid record tag.
    EXPECT_EQ(formOfCode("ПУ-2"_w), Record::Pu2);
    EXPECT_FALSE(formOfCode("ДВИЖ"_w));
}

TEST(PackFormat, FieldCountsOfEveryRecordInEveryVersion) {
    struct Case {
        Record record;
        int counts[4];
    } cases[] = {
        {Record::Header, {2, 2, 2, 2}},    {Record::Pack, {7, 8, 8, 8}},       {Record::DocType, {3, 3, 6, 6}},
        {Record::Pu1, {28, 28, 28, 28}},   {Record::Pu2, {8, 8, 8, 10}},       {Record::Movement, {10, 10, 10, 10}},
        {Record::Pu3, {18, 18, 18, 20}},   {Record::Accrual, {5, 5, 5, 5}},    {Record::Seniority, {7, 7, 7, 7}},
    };
    // Some counts grow with the version: Pack gains a field from 1.1, DocType three from 1.2, and
    // Pu2 and Pu3 two each in 1.3.
    for (const auto& c : cases)
        for (int v = 0; v < 4; ++v)
            EXPECT_EQ(fieldCount(c.record, kAllVersions[v]), c.counts[v]) << tag(c.record) << " v" << v;
}

TEST(PackFormat, VersionsAreTheFourTextsExactly) {
    for (const Version v : kAllVersions) EXPECT_EQ(versionOf(versionText(v)), v);
    EXPECT_EQ(versionText(kWrittenVersion), "1.3");
    // Parsing is exact, with no trimming, no other separator and no version beyond the four.
    for (const char* other : {"1.4", " 1.3", "1.3 ", "", "=", "1,3", "13"}) EXPECT_FALSE(versionOf(other)) << other;
}

TEST(PackFormat, NameListsKeepTheirLengthsAndSpelling) {
    const std::pair<Record, std::size_t> sizes[] = {
        {Record::Header, 0}, {Record::Pack, 8}, {Record::DocType, 6}, {Record::Pu1, 28}, {Record::Pu2, 10},
        {Record::Movement, 10}, {Record::Pu3, 20}, {Record::Accrual, 5}, {Record::Seniority, 7},
    };
    // Each list is as long as the record's largest count in any version, and Header has none.
    for (const auto& [record, size] : sizes) EXPECT_EQ(fieldNames(record).size(), size) << tag(record);

    // Names are compared byte for byte, so any change to their wording, even a single letter,
    // fails here.
    EXPECT_EQ(fieldName(Record::Pack, 2), "УНН предприятия"_w);
    EXPECT_EQ(fieldName(Record::Pack, 4), "Наименование предриятия"_w);
    EXPECT_EQ(fieldName(Record::DocType, 3), "Число док. данного типа в пачке"_w);
    EXPECT_EQ(fieldName(Record::Pu1, 12), "Место рождения: область (край,республика)"_w);
    EXPECT_EQ(fieldName(Record::Pu1, 18), "Паспорт: Личный номер"_w);
    EXPECT_EQ(fieldName(Record::Pu1, 28), "Дата рождения"_w);
    EXPECT_EQ(fieldName(Record::Pu2, 6), "Количество"_w);
    EXPECT_EQ(fieldName(Record::Movement, 7), "Прием на работу: код вида договора"_w);
    EXPECT_EQ(fieldName(Record::Pu3, 15), "Итого: Страхрвых взносов"_w);
    EXPECT_EQ(fieldName(Record::Accrual, 5), "Страховых взносов"_w);
    EXPECT_EQ(fieldName(Record::Seniority, 7), "Доп. свед.: Раб. неделя (в днях)"_w);
    for (const Record r : {Record::Pack, Record::Pu1, Record::Seniority}) EXPECT_EQ(fieldName(r, 1), "Тип записи"_w);

    // Indexes are 1-based, so index 0, one past the end, and any index of Header all give an empty
    // name.
    EXPECT_EQ(fieldName(Record::Pu1, 0), "");
    EXPECT_EQ(fieldName(Record::Pu1, 29), "");
    EXPECT_EQ(fieldName(Record::Header, 2), "");
}

TEST(PackFormat, MarksFollowTheLayoutOfTheVersion) {
    // Lists the fields expected as ZeroIsEmpty and as Optional for one version. The version
    // matters: Pack's zero fields sit one place later in 1.3 than in 1.0, and DocType's grow from
    // one to four in 1.2.
    struct Case {
        Record record;
        Version version;
        std::vector<int> zero, optional;
    } cases[] = {
        {Record::Header, Version::V1_3, {}, {}},
        {Record::Pack, Version::V1_3, {5, 8}, {}},
        {Record::Pack, Version::V1_0, {4, 7}, {}},
        {Record::DocType, Version::V1_2, {3, 4, 5, 6}, {}},
        {Record::DocType, Version::V1_1, {3}, {}},
        {Record::Pu1, Version::V1_0, {}, {3, 19}},
        {Record::Pu2, Version::V1_3, {}, {3, 6}},
        {Record::Movement, Version::V1_3, {}, {7, 9, 10}},
        {Record::Pu3, Version::V1_2, {}, {13, 14, 15, 16, 17}},
        {Record::Accrual, Version::V1_3, {}, {}},
        {Record::Seniority, Version::V1_1, {}, {4, 6, 7}},
    };
    for (const auto& c : cases) {
        // Fields up to 30 are scanned, beyond every record's count, so any field not listed, in
        // range or not, must be FieldMark::None.
        for (int field = 0; field <= 30; ++field) {
            const auto in = [&](const std::vector<int>& list) {
                return std::find(list.begin(), list.end(), field) != list.end();
            };
            const FieldMark expected = in(c.zero)       ? FieldMark::ZeroIsEmpty
                                       : in(c.optional) ? FieldMark::Optional
                                                        : FieldMark::None;
            EXPECT_EQ(fieldMark(c.record, c.version, field), expected)
                << tag(c.record) << " " << versionText(c.version) << " field " << field;
        }
    }
}

TEST(PackFormat, OrderOfRecords) {
    const auto follows = [](Record record, Record before) {
        for (const Record r : allowedPredecessors(record))
            if (r == before) return true;
        return false;
    };
    // Header has no allowed predecessor. Pu2 and DocType may not follow themselves, while Pu3 may,
    // among exactly four allowed predecessors. Seniority may follow Accrual but not the other way
    // round.
    EXPECT_TRUE(allowedPredecessors(Record::Header).empty());
    EXPECT_TRUE(follows(Record::Pack, Record::Header));
    EXPECT_FALSE(follows(Record::DocType, Record::DocType));
    EXPECT_TRUE(follows(Record::Pu2, Record::Pu1));
    EXPECT_FALSE(follows(Record::Pu2, Record::Pu2));
    EXPECT_TRUE(follows(Record::Pu3, Record::Pu3));
    EXPECT_FALSE(follows(Record::Accrual, Record::Seniority));
    EXPECT_TRUE(follows(Record::Seniority, Record::Accrual));
    EXPECT_EQ(allowedPredecessors(Record::Pu3).size(), 4u);
}

TEST(PackFormat, RecordLetters) {
    // Header's letter is a blank; the others are single code-page bytes, compared with the first
    // byte of a _w literal.
    EXPECT_EQ(recordLetter(Record::Header), ' ');
    EXPECT_EQ(recordLetter(Record::Pu1), "А"_w[0]);
    EXPECT_EQ(recordLetter(Record::Seniority), "Р"_w[0]);
    EXPECT_EQ(recordLetter(Record::DocType), "Т"_w[0]);
}

TEST(PackFormat, PackFileNames) {
    // The number overload pads to five digits (12 gives 00012), and true picks the .ver extension
    // over .txt. The text overload pads a short number the same way but keeps a longer one whole.
    EXPECT_EQ(packFileName(12, false), "00012.txt");
    EXPECT_EQ(packFileName(99999, true), "99999.ver");
    EXPECT_EQ(packFileName("00017", false), "00017.txt") << "an archived pack's number as stored";
    EXPECT_EQ(packFileName("17", true), "00017.ver");
    EXPECT_EQ(packFileName("123456", false), "123456.txt") << "a longer number is not cut";
}

TEST(PackText, CodePageFromTheFirstBytes) {
    const std::string cp866Header = "\x87\x83\x8B\x82=1.3=";
    struct Case {
        std::string start;
        CodePage expected;
    } cases[] = {
        {std::string("ЗГЛВ"_w), CodePage::Windows1251},
        {std::string("ЗГЛВ=1.3=\r\n"_w), CodePage::Windows1251},
        {cp866Header, CodePage::Cp866},
        {"\x87\x83\x8B\x82", CodePage::Unknown},  // CP866 needs the separator
        {std::string("згла"_w), CodePage::Unknown},
        {std::string(" ЗГЛВ"_w), CodePage::Unknown},
        {std::string("<ЗГЛВ"_w), CodePage::Unknown},
        {"\xEF\xBB\xBF" + std::string("ЗГЛВ"_w), CodePage::Unknown},
        {"", CodePage::Unknown},
        {std::string("ЗГЛ"_w), CodePage::Unknown},
    };
    // Windows-1251 is recognised from the bare tag alone, CP866 only with the = after it. A short
    // tag, a leading blank or unit mark, a byte order mark and empty input all give Unknown.
    for (const auto& c : cases) EXPECT_EQ(detectCodePage(c.start), c.expected) << c.start;
}

TEST(PackText, LinesEndAtCrLfCrOrLf) {
    using Lines = std::vector<std::string_view>;
    // CRLF, CR and LF each end one line, so LF followed by CR leaves an empty line between them. A
    // final terminator adds no empty line. A NUL ends the text and drops all after it; the
    // explicit lengths keep the NUL inside each view.
    const std::pair<std::string_view, Lines> cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\n\r\n", {"a", ""}},
        {"\r\n", {""}},
        {"a\r\r", {"a", ""}},
        {std::string_view("a\r\nb\0c\r\nd", 10), {"a", "b"}},
        {std::string_view("\0a", 2), {}},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(splitLines(text), expected);
}

TEST(PackText, FieldsOfALine) {
    const std::string_view header = "ЗГЛВ=1.3"_w;
    // fieldOf counts from 1 at the tag and returns the raw text between separators; missing fields
    // and field 0 give empty.
    EXPECT_EQ(fieldOf(header, 1), "ЗГЛВ"_w);
    EXPECT_EQ(fieldOf(header, 2), "1.3");
    EXPECT_EQ(fieldOf(header, 3), "");
    EXPECT_EQ(fieldOf("ЗГЛВ=1.3="_w, 2), "1.3");
    EXPECT_EQ(fieldOf("ЗГЛВ=1.3="_w, 3), "");

    const std::string_view row = "<ПУ-2=И= ==0=>"_w;
    // Unit marks stay part of the raw field: the first field keeps its <, and the last is the bare
    // >.
    EXPECT_EQ(fieldOf(row, 1), "<ПУ-2"_w);
    EXPECT_EQ(fieldOf(row, 3), " ");
    EXPECT_EQ(fieldOf(row, 4), "");
    EXPECT_EQ(fieldOf(row, 5), "0");
    EXPECT_EQ(fieldOf(row, 6), ">");
    EXPECT_EQ(fieldOf(row, 7), "");
    EXPECT_EQ(fieldOf("ПУ-1"_w, 1), "ПУ-1"_w);
    EXPECT_EQ(fieldOf("ПУ-1"_w, 2), "");
    EXPECT_EQ(fieldOf("a=b", 0), "");

    // stripUnitMarks removes at most one < from the front and one > from the back.
    EXPECT_EQ(stripUnitMarks("<ПУ-1"_w), "ПУ-1"_w);
    EXPECT_EQ(stripUnitMarks("<<X>>"), "<X>");
    EXPECT_EQ(stripUnitMarks(">"), "");
    EXPECT_EQ(stripUnitMarks("<"), "");
    // Only a single space counts as blank, which is the form appendField writes for an empty
    // value.
    EXPECT_TRUE(isBlank(" "));
    EXPECT_FALSE(isBlank("  "));
    EXPECT_FALSE(isBlank(""));
}

TEST(PackText, FieldValuesAsReadersShowThem) {
    const std::string_view header = "ЗГЛВ=1.3"_w;
    EXPECT_EQ(fieldValue(header, 1), "ЗГЛВ"_w);
    EXPECT_EQ(fieldValue(header, 2), "1.3");
    EXPECT_EQ(fieldValue(header, 3), "");
    const std::string_view first = "<ПУ-3= =0=>"_w;
    EXPECT_EQ(fieldValue(first, 1), "ПУ-3"_w);
    EXPECT_EQ(fieldValue(first, 2), " ");
    // EmptyValue::Blank shows the single-space field as empty, and EmptyValue::Zero does the same
    // for a 0 field. Each leaves the other placeholder as it is, and the default leaves both.
    EXPECT_EQ(fieldValue(first, 2, EmptyValue::Blank), "");
    EXPECT_EQ(fieldValue(first, 2, EmptyValue::Zero), " ");
    EXPECT_EQ(fieldValue(first, 3, EmptyValue::Zero), "");
    EXPECT_EQ(fieldValue(first, 3, EmptyValue::Blank), "0");
    EXPECT_EQ(fieldValue(first, 4), "") << "the closing bracket is never a value";
    EXPECT_EQ(fieldValue("ПУ-1"_w, 1), "ПУ-1"_w);
}

TEST(PackText, WritingFields) {
    std::string line;
    // Each field is followed by =, and an empty value is written as one space.
    appendField(line, "ПУ-1"_w);
    appendField(line, "");
    appendField(line, "Р"_w);
    EXPECT_EQ(line, "ПУ-1= =Р="_w);

    // startLine writes the tag and its separator, with a leading < when its second argument is
    // true; closeUnit adds the closing >.
    std::string unit = startLine("ТИПД"_w, false);
    appendField(unit, "ПУ-2"_w);
    closeUnit(unit);
    EXPECT_EQ(unit, "ТИПД=ПУ-2=>"_w);
    EXPECT_EQ(startLine("ПАЧК"_w, true), "<ПАЧК="_w);
}

TEST(PackText, ValuesThatWouldBreakTheirLine) {
    // Marks inside a value are allowed. The faults are = anywhere, < at the start, > at the end,
    // CR or LF, and a NUL or the unassigned 0x98 byte.
    const std::pair<std::string_view, ValueFault> cases[] = {
        {"", ValueFault::None},
        {"ИВАНОВ"_w, ValueFault::None},
        {"А<Б>В"_w, ValueFault::None},
        {"1=2", ValueFault::Separator},
        {"<ООО", ValueFault::OpeningMark},
        {"ООО>"_w, ValueFault::ClosingMark},
        {"УЛ.\r\nЛЕНИНА"_w, ValueFault::LineBreak},
        {"А\nБ"_w, ValueFault::LineBreak},
        {std::string_view("A\0B", 3), ValueFault::NotInCodePage},
        {"A\x98" "B", ValueFault::NotInCodePage},
    };
    for (const auto& [value, fault] : cases) EXPECT_EQ(valueFault(value), fault) << codec::toUtf8(value);
}
