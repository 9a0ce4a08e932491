/*
 * Two readers, one for each container format, walk the same kLines table and add one line per row
 * to the caller's list. The binary path loads the property stream into a PropertySet, whose
 * ReadSection has to run before Text, since it fills the section offset, the code page and the id
 * table that Text relies on. The zip path loads the whole XML entry and cuts values out by plain
 * text search, without an XML parser.
 */
#include "components/reportproperties.h"

#include <iconv.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "components/compoundfile.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/stringlist.h"

namespace {

// One row serves both formats: the binary reader uses summaryId, the XML reader uses tag.
struct PropertyLine {
  const char* name;
  uint32_t summaryId;  // in the SummaryInformation set
  const char* tag;     // in docProps/core.xml
};

// Row order is the order of the output lines, which is why id 6 comes before id 5. Tags must stay
// in lower case, because TagValue looks for them in a lower-cased copy of the XML.
constexpr PropertyLine kLines[] = {
    {"Title", 2, "dc:title"},          {"Subject", 3, "dc:subject"},   {"Author", 4, "dc:creator"},
    {"Comments", 6, "dc:description"}, {"KeyWords", 5, "cp:keywords"},
};

constexpr uint32_t kCodePageProperty = 1;
constexpr uint16_t kVtI2 = 2;
constexpr uint16_t kVtLpstr = 30;

// ---- SummaryInformation property set

class PropertySet {
 public:
  PropertySet(std::string bytes, const std::string& path) : b_(std::move(bytes)), path_(path) {}

  // Property id → offset of its value within the stream.
  void ReadSection() {
    // The stream starts with the bytes FE FF, which U16 reads low byte first as 0xFFFE.
    if (U16(0) != 0xFFFE) Fail("orden de bytes no válido");
    if (U32(24) < 1) Fail("sin secciones");
    // The header takes 28 bytes and the first section's format id 16 more, so that section's
    // offset is at 28 + 16 = 44.
    section_ = U32(44);
    const uint32_t count = U32(section_ + 4);
    // A table entry takes 8 bytes. Dividing the space left, instead of multiplying count, keeps a
    // huge count from wrapping past the test.
    if (count > (b_.size() - section_) / 8) Fail("demasiadas propiedades");
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t id = U32(section_ + 8 + i * 8);
      const uint32_t off = U32(section_ + 12 + i * 8);
      // Offsets count from the section start; a value holds its type first and its data 4 bytes
      // later. Reading the 16 bits as unsigned matters: UTF-8's 65001 is stored as -535 in a
      // signed VT_I2.
      if (id == kCodePageProperty && U16(section_ + off) == kVtI2) codePage_ = U16(section_ + off + 4);
      offsets_.push_back({id, off});
    }
  }

  // The VT_LPSTR value of the property as UTF-8; "" when absent or of another type.
  std::string Text(uint32_t id) const {
    // With a repeated id the first entry decides.
    for (const auto& [pid, off] : offsets_) {
      if (pid != id) continue;
      const size_t at = size_t(section_) + off;
      if (U16(at) != kVtLpstr) return {};
      const uint32_t size = U32(at + 4);
      // The size is tested alone first, so that a huge one is refused before it enters the sum.
      if (size > b_.size() || at + 8 + size > b_.size()) Fail("propiedad fuera del flujo");
      std::string raw = b_.substr(at + 8, size);
      // The stored size counts the terminating NUL, so the text is cut at the first one.
      raw.erase(std::find(raw.begin(), raw.end(), '\0'), raw.end());
      return ToUtf8(raw);
    }
    return {};
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw Exception("Propiedades de resumen dañadas en " + path_ + ": " + what);
  }
  // Low byte first: E4 04 gives 0x04E4 = 1252. The casts to uint8_t keep bytes above 7F from being
  // sign-extended.
  uint32_t U16(size_t at) const {
    if (at + 2 > b_.size()) Fail("lectura fuera del flujo");
    return uint8_t(b_[at]) | uint8_t(b_[at + 1]) << 8;
  }
  uint32_t U32(size_t at) const { return U16(at) | U16(at + 2) << 16; }

  std::string ToUtf8(const std::string& raw) const {
    if (codePage_ == 1252) return Cp1252ToUtf8(raw);
    if (codePage_ == 65001) return raw;
    const std::string from = "CP" + std::to_string(codePage_);
    iconv_t cd = iconv_open("UTF-8", from.c_str());
    if (cd == iconv_t(-1)) Fail("página de códigos " + std::to_string(codePage_) + " desconocida");
    // A UTF-8 character takes at most four bytes, so this leaves room for one per input byte; the
    // 4 extra keep the buffer non-empty for an empty text.
    std::string out(raw.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(raw.data());
    size_t inLeft = raw.size(), outLeft = out.size();
    char* o = out.data();
    const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    // Closed before the result is tested, because Fail throws and the descriptor has no owner to
    // release it.
    iconv_close(cd);
    if (r == size_t(-1)) Fail("texto no válido en la página de códigos " + std::to_string(codePage_));
    out.resize(out.size() - outLeft);
    return out;
  }

  std::string b_;
  std::string path_;
  uint32_t section_ = 0;
  // Stays in force when the set has no code page property of type VT_I2.
  uint32_t codePage_ = 1252;
  std::vector<std::pair<uint32_t, uint32_t>> offsets_;
};

// ---- core.xml

std::string AsciiLower(std::string s) {
  // Taking the character as unsigned is required: std::tolower is undefined for negative values.
  // Changing byte for byte also keeps offsets equal in both copies of the XML.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// The text between the first opening tag and the first closing tag, both
// found ignoring case; "" when the opening tag is not before the closing one.
std::string TagValue(const std::string& xml, const std::string& lowerXml, const std::string& tag) {
  const size_t close = lowerXml.find("</" + tag + ">");
  const std::string lowerPart = lowerXml.substr(0, close);
  const size_t open = lowerPart.find("<" + tag + ">");
  if (open == std::string::npos) return {};
  // Skips the tag and its two angle brackets: "dc:title" found at 10 gives 10 + 8 + 2 = 20.
  const size_t from = open + tag.size() + 2;
  return xml.substr(from, lowerPart.size() - from);
}

std::string ReadZipEntry(const std::string& fileName, const char* entry) {
  int err = 0;
  std::unique_ptr<zip_t, int (*)(zip_t*)> archive(zip_open(fileName.c_str(), ZIP_RDONLY, &err), zip_close);
  if (!archive) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, err);
    const std::string why = zip_error_strerror(&ze);
    zip_error_fini(&ze);
    throw Exception("No se puede abrir " + fileName + " como archivo zip: " + why);
  }
  zip_stat_t st;
  zip_stat_init(&st);
  // The size must be known, since it sets the length of the buffer below.
  if (zip_stat(archive.get(), entry, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
    throw Exception(std::string("No existe ") + entry + " en " + fileName);
  // Declared after the archive, so it is closed before the archive it belongs to.
  std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen(archive.get(), entry, 0), zip_fclose);
  if (!file) throw Exception(std::string("No se puede leer ") + entry + " en " + fileName);
  std::string bytes(size_t(st.size), '\0');
  if (zip_fread(file.get(), bytes.data(), st.size) != zip_int64_t(st.size))
    throw Exception(std::string("No se puede leer ") + entry + " en " + fileName);
  return bytes;
}

}  // namespace

void ReadSummaryProperties(const std::string& fileName, TStringList& list) {
  TCompoundFile file(fileName);
  list.Clear();
  const auto stream = file.ReadRootStream(u"\x05SummaryInformation");
  if (!stream) return;
  PropertySet set(*stream, fileName);
  set.ReadSection();
  // A property missing from the set still gives its line, with nothing after the equals sign.
  for (const auto& line : kLines) list.Add(std::string(line.name) + "=" + set.Text(line.summaryId));
}

void ReadCoreProperties(const std::string& fileName, TStringList& list) {
  list.Clear();
  const std::string xml = ReadZipEntry(fileName, "docProps/core.xml");
  const std::string lower = AsciiLower(xml);
  for (const auto& line : kLines) list.Add(std::string(line.name) + "=" + TagValue(xml, lower, line.tag));
}
