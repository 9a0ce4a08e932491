/*
 * Exercises two readers that fill a TStringList with the same five Name=value lines, one from
 * docProps/core.xml in a zip package, the other from the summary stream of a compound document.
 * The table tests write a file into a scratch folder, read it into a list that already holds a
 * line, and compare the whole list, so line order and the loss of old content both count. The
 * failing cases take the exception's text through ErrorOf and expect the file's path in it.
 */
#include "components/reportproperties.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "components_fixture.h"
#include "compound_writer.h"
#include "platform/stringlist.h"

namespace {

// Declares only the cp and dc prefixes. The row with DC: and Dc: tags, whose start and end tags
// also differ in case, is therefore not well-formed XML, and it can pass only if the reader
// searches the text instead of parsing it strictly.
std::string CoreXml(const std::string& inner) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<cp:coreProperties "
         "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">" +
         inner + "</cp:coreProperties>";
}

std::vector<std::string> Lines(const TStringList& list) { return list.Lines(); }

// The name begins with control character 5; the hex escape stops there because S is not a hex
// digit.
const std::u16string kSummary = u"\x05SummaryInformation";

}  // namespace

// A tag that is missing, empty or written with an attribute still gives its line, with nothing
// after the equals sign. Entities are not decoded: "A &amp; B" comes back with its "&amp;".
TEST(CoreProperties, TagsCutIgnoringCaseAndValuesAsWritten) {
  struct Case {
    const char* name;
    std::string inner;
    std::vector<std::string> lines;
  } cases[] = {
      {"all five",
       "<dc:title>Ventas</dc:title><dc:subject>VENTAS</dc:subject><dc:creator>Ana</dc:creator>"
       "<cp:keywords>mes año</cp:keywords><dc:description>Por día</dc:description>",
       {"Title=Ventas", "Subject=VENTAS", "Author=Ana", "Comments=Por día", "KeyWords=mes año"}},
      {"capital tags",
       "<DC:TITLE>Caja</DC:Title><Dc:Subject>TPV</dC:SUBJECT>",
       {"Title=Caja", "Subject=TPV", "Author=", "Comments=", "KeyWords="}},
      {"no subject, entity kept",
       "<dc:title>A &amp; B</dc:title>",
       {"Title=A &amp; B", "Subject=", "Author=", "Comments=", "KeyWords="}},
      {"attributes or empty element are not found",
       "<dc:title xml:lang=\"es\">X</dc:title><dc:subject/>",
       {"Title=", "Subject=", "Author=", "Comments=", "KeyWords="}},
  };
  ScratchDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteZip(dir / "r.xlsx", {{"docProps/core.xml", CoreXml(c.inner)}, {"xl/workbook.xml", "<workbook/>"}});
    // No expected list contains this line, so the reader must replace the content rather than add
    // to it.
    TStringList list{"old=line"};
    ReadCoreProperties(dir / "r.xlsx", list);
    EXPECT_EQ(Lines(list), c.lines);
  }
}

TEST(CoreProperties, FilesThatAreNoPackageRaiseNamingThem) {
  ScratchDir dir;
  WriteZip(dir / "nocore.xlsx", {{"xl/workbook.xml", "<workbook/>"}});
  WriteWholeFile(dir / "plain.xlsx", "this is no zip archive at all");
  TStringList list;
  EXPECT_EQ(ErrorOf([&] { ReadCoreProperties(dir / "nocore.xlsx", list); }),
            "No existe docProps/core.xml en " + (dir / "nocore.xlsx"));
  EXPECT_EQ(ErrorOf([&] { ReadCoreProperties(dir / "plain.xlsx", list); }),
            "No se puede abrir " + (dir / "plain.xlsx") + " como archivo zip: Not a zip archive");
}

TEST(SummaryProperties, ReadsTheFiveTextsInTheSetsCodePage) {
  // The literal is split after \xED because the following "a" is a hex digit and would be taken
  // into the escape.
  const std::map<uint32_t, std::string> latin = {{2, "Ventas por d\xED"
                                                     "a"},
                                                 {3, "CAJA"},
                                                 {4, "Jos\xE9"},
                                                 {5, "mes"},
                                                 {6, "Resumen"}};
  // Ids 2, 3, 4, 5 and 6 are title, subject, author, keywords and comments. The lines put comments
  // before keywords, so 6 comes out ahead of 5.
  const std::vector<std::string> expected = {"Title=Ventas por día", "Subject=CAJA", "Author=José", "Comments=Resumen",
                                             "KeyWords=mes"};
  // Streams under 4096 bytes are stored in the mini stream, so the 5000 and 4500 byte ones force
  // the path through ordinary sectors. The code page rows spell the same kind of text in different
  // bytes: \xA4 is ñ in 850, giving "Año". A document without a summary stream is no error and
  // leaves the list empty.
  struct Case {
    const char* name;
    std::vector<CompoundStream> streams;
    std::vector<std::string> lines;
  } cases[] = {
      {"mini stream, no code page (1252)",
       {{u"Workbook", "x"}, {kSummary, BuildSummaryStream(std::nullopt, latin)}},
       expected},
      {"code page 1252", {{kSummary, BuildSummaryStream(1252, latin)}}, expected},
      {"code page 65001",
       {{kSummary,
         BuildSummaryStream(65001, {{2, "Ventas por día"}, {3, "CAJA"}, {4, "José"}, {5, "mes"}, {6, "Resumen"}})}},
       expected},
      {"code page 850",
       {{kSummary, BuildSummaryStream(850, {{2, "A\xA4o"}})}},
       {"Title=Año", "Subject=", "Author=", "Comments=", "KeyWords="}},
      {"big sectors",
       {{u"Workbook", std::string(5000, 'w')},
        {kSummary, BuildSummaryStream(1252, {{2, "Largo"}, {6, std::string(4500, 'c')}})}},
       {"Title=Largo", "Subject=", "Author=", "Comments=" + std::string(4500, 'c'), "KeyWords="}},
      {"no summary stream", {{u"Workbook", std::string(100, 'w')}}, {}},
  };
  ScratchDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteWholeFile(dir / "r.xls", BuildCompoundFile(c.streams).bytes);
    TStringList list{"old=line"};
    ReadSummaryProperties(dir / "r.xls", list);
    EXPECT_EQ(Lines(list), c.lines);
  }
}

TEST(SummaryProperties, DamagedFilesRaiseNamingThem) {
  ScratchDir dir;
  const std::string path = dir / "r.rpt";
  // The 4200 byte title pushes the summary stream past the 4096 byte limit, so it has its own
  // chain in the sector table, which the cases below can damage.
  const CompoundImage good = BuildCompoundFile(
      {{u"Workbook", std::string(3000, 'w')}, {kSummary, BuildSummaryStream(1252, {{2, std::string(4200, 't')}})}});
  const uint32_t first = good.firstSector.at(kSummary);
  struct Case {
    const char* name;
    std::string bytes;
    std::string error;
  };
  std::vector<Case> cases;
  {
    std::string b = good.bytes;  // the stream's second sector points back at its first
    // Table entries take 4 bytes, one for each sector: with first = 7, the entry of the next
    // sector is at offset 32 of the table. Without loop detection the reader would go round for
    // ever.
    PutLe32(b, good.fatOffset + (first + 1) * 4, first);
    cases.push_back({"chain loop", b, "cadena de sectores en bucle"});
  }
  cases.push_back({"truncated", good.bytes.substr(0, good.bytes.size() - 1500), "fichero truncado"});
  {
    std::string b = good.bytes;
    // 0x00FFFFFF is the 16777215 of the message.
    PutLe32(b, good.fatOffset + first * 4, 0x00FFFFFF);
    cases.push_back({"sector index out of the table", b, "índice de sector no válido 16777215"});
  }
  {
    std::string b = good.bytes;
    // Offset 0x30 of the header holds the first directory sector; this file is far shorter than
    // 900 sectors.
    PutLe32(b, 0x30, 900);  // directory sector
    cases.push_back({"directory outside the file", b, "índice de sector no válido 900"});
  }
  cases.push_back({"not a compound file", "PK\x03\x04 not at all", "no es un documento compuesto"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteWholeFile(path, c.bytes);
    TStringList list;
    EXPECT_EQ(ErrorOf([&] { ReadSummaryProperties(path, list); }),
              "Documento compuesto dañado " + path + ": " + c.error);
  }
  // The undamaged image must read well, or the errors above could come from the image itself and
  // not from the damage.
  WriteWholeFile(path, good.bytes);
  TStringList list;
  ReadSummaryProperties(path, list);
  EXPECT_EQ(list.Values("Title"), std::string(4200, 't'));
}

TEST(SummaryProperties, SpreadsheetFixture) {
  // A small .xls of three streams (workbook, summary and document summary),
  // written by compound_writer.cpp and committed.
  TStringList list;
  ReadSummaryProperties(std::string(CORVANA_COMPONENTS_TEST_DATA) + "/informe.xls", list);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"Title=Ventas del día", "Subject=TPV", "Author=Corvana",
                                                   "Comments=Por familia", "KeyWords=ventas"}));
}
