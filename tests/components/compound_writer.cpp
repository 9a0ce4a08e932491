/*
 * Builds small compound files and summary property streams in memory, byte by byte in
 * little-endian order. The image is a header, one FAT sector, one directory sector and then the
 * body: mini FAT, mini stream and large streams. Sector numbers are handed out through a running
 * counter while the body is appended, so both must advance in the same order or the chains point
 * at the wrong data.
 */
#include "compound_writer.h"

#include <stdexcept>

namespace {

constexpr uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSect = 0xFFFFFFFD;
constexpr size_t kSector = 512, kMini = 64, kCutoff = 4096;

void Le16(std::string& s, uint16_t v) {
  s += char(v & 0xFF);
  s += char(v >> 8);
}

void Le32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
}

// Rounds up: 65 bytes in units of 64 give 2, and 0 bytes give 0.
size_t Units(size_t bytes, size_t unit) { return (bytes + unit - 1) / unit; }

std::string Padded(std::string s, size_t unit) {
  s.resize(Units(s.size(), unit) * unit, '\0');
  return s;
}

// One 128-byte directory entry.
std::string Entry(const std::u16string& name, uint8_t type, uint32_t child, uint32_t right, uint32_t start,
                  uint32_t size) {
  std::string e;
  for (char16_t c : name) Le16(e, uint16_t(c));
  e.resize(64, '\0');
  // The length is in bytes and counts the terminator, so "Root Entry" gives 22; names must fit 31
  // UTF-16 units.
  Le16(e, uint16_t((name.size() + 1) * 2));
  e += char(type);
  e += char(1);    // black
  Le32(e, kFree);  // left
  Le32(e, right);
  Le32(e, child);
  e.resize(0x74, '\0');
  Le32(e, start);
  Le32(e, size);
  Le32(e, 0);
  return e;
}

// Chains `count` sectors from `first` in the table.
void Link(std::vector<uint32_t>& table, uint32_t first, size_t count) {
  // Linking 3 sectors from 2 sets 2 to 3, 3 to 4 and 4 to kEnd; a count of 0 changes nothing.
  for (size_t i = 0; i < count; ++i) table[first + i] = i + 1 < count ? uint32_t(first + i + 1) : kEnd;
}

}  // namespace

void PutLe32(std::string& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = char((v >> (8 * i)) & 0xFF);
}

CompoundImage BuildCompoundFile(const std::vector<CompoundStream>& streams) {
  // The single directory sector holds four 128-byte entries: the root and three streams.
  if (streams.size() > 3) throw std::invalid_argument("at most three streams");
  std::string mini;
  std::vector<uint32_t> miniFat;
  std::vector<uint32_t> starts;
  for (const auto& s : streams) {
    if (s.data.size() >= kCutoff) {
      // A placeholder that keeps starts parallel to streams; the later loop fills in the real
      // sector.
      starts.push_back(0);
      continue;
    }
    // Exact because mini always grows by whole units: after a 100-byte stream, padded to 128, the
    // next one starts at mini sector 2.
    const uint32_t first = uint32_t(mini.size() / kMini);
    const size_t n = Units(s.data.size(), kMini);
    miniFat.resize(first + n, kFree);
    Link(miniFat, first, n);
    starts.push_back(n ? first : kEnd);
    mini += Padded(s.data, kMini);
  }
  std::vector<uint32_t> fat(kSector / 4, kFree);
  fat[0] = kFatSect;
  fat[1] = kEnd;  // directory: one sector
  uint32_t next = 2;
  uint32_t miniFatStart = kEnd, miniStart = kEnd;
  std::string body;
  if (!mini.empty()) {
    miniFatStart = next;
    const size_t n = Units(miniFat.size() * 4, kSector);
    Link(fat, next, n);
    next += uint32_t(n);
    std::string raw;
    for (uint32_t v : miniFat) Le32(raw, v);
    body += Padded(raw, kSector);
    miniStart = next;
    const size_t m = Units(mini.size(), kSector);
    Link(fat, next, m);
    next += uint32_t(m);
    body += Padded(mini, kSector);
  }
  CompoundImage image;
  for (size_t i = 0; i < streams.size(); ++i) {
    if (streams[i].data.size() < kCutoff) continue;
    const size_t n = Units(streams[i].data.size(), kSector);
    starts[i] = next;
    image.firstSector[streams[i].name] = next;
    Link(fat, next, n);
    next += uint32_t(n);
    body += Padded(streams[i].data, kSector);
  }
  if (next > fat.size()) throw std::invalid_argument("streams too large for one FAT sector");

  // The root entry's start and size describe the mini stream. Its child is entry 1, and each
  // stream names the next as its right sibling, so the directory is a simple chain.
  std::string dir = Entry(u"Root Entry", 5, streams.empty() ? kFree : 1, kFree, miniStart, uint32_t(mini.size()));
  for (size_t i = 0; i < streams.size(); ++i)
    dir += Entry(streams[i].name, 2, kFree, i + 1 < streams.size() ? uint32_t(i + 2) : kFree, starts[i],
                 uint32_t(streams[i].data.size()));
  dir = Padded(dir, kSector);

  std::string h("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  h.resize(0x18, '\0');
  Le16(h, 0x3E);
  Le16(h, 3);
  Le16(h, 0xFFFE);
  // Sector sizes as powers of two: 9 for kSector and 6, below, for kMini; they must change
  // together with those constants.
  Le16(h, 9);
  Le16(h, 6);
  h.resize(0x2C, '\0');
  Le32(h, 1);  // FAT sectors
  Le32(h, 1);  // directory
  Le32(h, 0);
  Le32(h, kCutoff);
  Le32(h, miniFatStart);
  Le32(h, mini.empty() ? 0 : uint32_t(Units(miniFat.size() * 4, kSector)));
  Le32(h, kEnd);  // no DIFAT sectors
  Le32(h, 0);
  Le32(h, 0);  // the FAT is sector 0
  while (h.size() < kSector) Le32(h, kFree);

  std::string fatBytes;
  for (uint32_t v : fat) Le32(fatBytes, v);
  image.fatOffset = h.size();
  image.bytes = h + fatBytes + dir + body;
  return image;
}

std::string BuildSummaryStream(std::optional<int> codePage, const std::map<uint32_t, std::string>& texts) {
  std::vector<std::pair<uint32_t, std::string>> values;
  if (codePage) {
    std::string v;
    Le32(v, 2);  // VT_I2
    Le16(v, uint16_t(*codePage));
    Le16(v, 0);
    values.push_back({1, v});
  }
  for (const auto& [id, text] : texts) {
    std::string v;
    Le32(v, 30);  // VT_LPSTR
    Le32(v, uint32_t(text.size() + 1));
    v += text;
    v += '\0';
    values.push_back({id, Padded(v, 4)});
  }
  std::string section;
  // Value offsets count from the start of the section: 8 bytes of size and count, then 8 per table
  // row. With a code page and the text "abc", the values start at 24 and 32 and the section is 44
  // bytes long.
  const uint32_t tableEnd = uint32_t(8 + values.size() * 8);
  std::string table, data;
  for (const auto& [id, v] : values) {
    Le32(table, id);
    Le32(table, uint32_t(tableEnd + data.size()));
    data += v;
  }
  Le32(section, uint32_t(tableEnd + data.size()));
  Le32(section, uint32_t(values.size()));
  section += table + data;

  std::string s;
  Le16(s, 0xFFFE);
  Le16(s, 0);
  Le32(s, 0x00020006);
  s.append(16, '\0');  // class id
  Le32(s, 1);
  // FMTID_SummaryInformation F29F85E0-4FF9-1068-AB91-08002B27B3D9
  s += std::string("\xE0\x85\x9F\xF2\xF9\x4F\x68\x10\xAB\x91\x08\x00\x2B\x27\xB3\xD9", 16);
  // The section begins right after this 4-byte field, hence the 4 added to the current size.
  Le32(s, uint32_t(s.size() + 4));
  return s + section;
}
