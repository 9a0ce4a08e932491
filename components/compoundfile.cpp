/*
 * Reads a compound document whole into memory and returns streams stored directly under its root.
 * The constructor checks the header, then loads the sector table, and only then the directory,
 * which is itself a chain in that table; the root entry leads on to the mini stream and its own
 * table. ReadRootStream finds an entry by name and gathers its bytes through ReadChain, from the
 * file or from the mini stream depending on size. Offsets and links come from the file, so they
 * are checked before use, and damage ends in an Exception naming the path.
 */
#include "components/compoundfile.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/errors.h"

namespace {

constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFreeSector = 0xFFFFFFFF;
constexpr uint32_t kMaxRegularSector = 0xFFFFFFFA;
constexpr size_t kHeaderDifatEntries = 109;
constexpr size_t kEntrySize = 128;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Assembles the bytes by hand, so neither the alignment of the pointer nor the byte order of the
// machine matters.
uint32_t Le32(const char* at) {
  const auto* p = reinterpret_cast<const unsigned char*>(at);
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t Le64(const char* at) { return uint64_t(Le32(at)) | uint64_t(Le32(at + 4)) << 32; }

}  // namespace

TCompoundFile::TCompoundFile(const std::string& path) : path_(path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EOSError("No se puede abrir " + path);
  std::ostringstream s;
  s << in.rdbuf();
  bytes_ = s.str();
  // The minimum size also covers the direct byte reads of the header just below, which do not go
  // through U32.
  if (bytes_.size() < 512 || std::memcmp(bytes_.data(), kSignature, 8) != 0) Fail("no es un documento compuesto");
  const unsigned shift = uint8_t(bytes_[0x1E]) | uint8_t(bytes_[0x1F]) << 8;
  const unsigned miniShift = uint8_t(bytes_[0x20]) | uint8_t(bytes_[0x21]) << 8;
  // Only sectors of 512 (shift 9) or 4096 bytes (shift 12) and mini sectors of 64 bytes are
  // accepted.
  if ((shift != 9 && shift != 12) || miniShift != 6) Fail("cabecera con tamaños de sector no válidos");
  sectorSize_ = 1u << shift;
  miniSectorSize_ = 1u << miniShift;
  miniCutoff_ = U32(0x38);
  if (bytes_.size() < sectorSize_) Fail("fichero truncado");
  // The header fills the first sector; a last sector cut short still counts
  // (reads past the end of the file are refused one by one).
  sectorCount_ = (bytes_.size() - sectorSize_ + sectorSize_ - 1) / sectorSize_;
  LoadFat();
  LoadDirectory();
}

void TCompoundFile::Fail(const std::string& what) const {
  throw Exception("Documento compuesto dañado " + path_ + ": " + what);
}

uint32_t TCompoundFile::U32(size_t at) const {
  if (at + 4 > bytes_.size()) Fail("lectura fuera del fichero");
  return Le32(bytes_.data() + at);
}

void TCompoundFile::LoadFat() {
  const uint32_t fatSectors = U32(0x2C);
  // Bounds the loops and the reservation below by the real file size instead of a number taken
  // from the header.
  if (fatSectors > sectorCount_) Fail("más sectores de FAT que sectores");
  std::vector<uint32_t> fatIndex;
  for (size_t i = 0; i < kHeaderDifatEntries && fatIndex.size() < fatSectors; ++i)
    fatIndex.push_back(U32(0x4C + i * 4));
  uint32_t difat = U32(0x44);
  size_t difatSeen = 0;
  // The last word of each such sector links to the next one, so a 512-byte sector holds 127
  // entries. A file with 200 FAT sectors takes 109 from the header and 91 from the first linked
  // sector.
  const size_t perDifat = sectorSize_ / 4 - 1;
  while (fatIndex.size() < fatSectors) {
    // The counter stops links that run in a circle. An end mark reached too early is also refused
    // here, being larger than any sector number.
    if (difat >= sectorCount_ || ++difatSeen > sectorCount_) Fail("cadena DIFAT no válida");
    const size_t base = size_t(difat + 1) * sectorSize_;
    for (size_t i = 0; i < perDifat && fatIndex.size() < fatSectors; ++i) fatIndex.push_back(U32(base + i * 4));
    difat = U32(base + perDifat * 4);
  }
  fat_.reserve(fatIndex.size() * (sectorSize_ / 4));
  // Joined in this order, the sectors form one table in which fat_[s] is the sector after s.
  // Sector 0 starts behind the header, hence the + 1 in the offset.
  for (uint32_t sector : fatIndex) {
    if (sector >= sectorCount_) Fail("sector de FAT fuera del fichero");
    const size_t base = size_t(sector + 1) * sectorSize_;
    for (size_t i = 0; i < sectorSize_ / 4; ++i) fat_.push_back(U32(base + i * 4));
  }
}

// The sectors of a chain; a sector outside the table, a loop or a chain
// longer than `limit` sectors is an error.
std::vector<uint32_t> TCompoundFile::Chain(uint32_t start, const std::vector<uint32_t>& fat, size_t limit) const {
  std::vector<uint32_t> chain;
  std::vector<bool> seen(fat.size(), false);
  // The end mark must be tested before the range check, which would reject it as too large.
  for (uint32_t s = start; s != kEndOfChain;) {
    if (s > kMaxRegularSector || s >= fat.size()) Fail("índice de sector no válido " + std::to_string(s));
    if (seen[s]) Fail("cadena de sectores en bucle");
    if (chain.size() >= limit) Fail("cadena de sectores más larga que su flujo");
    seen[s] = true;
    chain.push_back(s);
    s = fat[s];
  }
  return chain;
}

std::string TCompoundFile::ReadChain(uint32_t start, uint64_t size, bool mini) const {
  const uint32_t unit = mini ? miniSectorSize_ : sectorSize_;
  // Rounds up: 1000 bytes in 512-byte sectors need 2, of which the second gives 488 bytes. The
  // same figure limits the chain, so it must have exactly that many sectors.
  const uint64_t need = (size + unit - 1) / unit;
  const std::vector<uint32_t> chain = Chain(start, mini ? miniFat_ : fat_, size_t(need));
  if (chain.size() < need) Fail("flujo más corto que su tamaño");
  std::string out;
  out.reserve(size_t(size));
  for (uint32_t s : chain) {
    const size_t take = size_t(std::min<uint64_t>(unit, size - out.size()));
    if (mini) {
      // Mini sectors count from the start of the mini stream, which has no header, so there is no
      // + 1 here.
      const size_t at = size_t(s) * unit;
      if (at + take > miniStream_.size()) Fail("sector fuera del mini flujo");
      out.append(miniStream_, at, take);
    } else {
      // The table can have more entries than the file has sectors, so passing the check in Chain
      // is not enough.
      if (s >= sectorCount_) Fail("fichero truncado");
      const size_t at = size_t(s + 1) * unit;
      if (at + take > bytes_.size()) Fail("fichero truncado");
      out.append(bytes_, at, take);
    }
  }
  return out;
}

void TCompoundFile::LoadDirectory() {
  // The directory has no size of its own: its whole chain.
  const std::vector<uint32_t> chain = Chain(U32(0x30), fat_, fat_.size());
  // Chain is walked once to learn the length and again to read; the directory size is thus a whole
  // number of sectors.
  directory_ = ReadChain(U32(0x30), uint64_t(chain.size()) * sectorSize_, false);
  if (directory_.size() < kEntrySize) Fail("directorio vacío");
  // The root entry's stream is the mini stream.
  const uint32_t miniStart = Le32(directory_.data() + 0x74);
  const uint64_t miniSize = StreamSize(0);
  // Read through the regular table whatever its size, since it is the container that the mini
  // sectors are cut from.
  if (miniSize > 0) miniStream_ = ReadChain(miniStart, miniSize, false);
  const uint32_t miniFatStart = U32(0x3C), miniFatSectors = U32(0x40);
  if (miniFatSectors > 0 && miniFatStart != kEndOfChain && miniFatStart != kFreeSector) {
    if (miniFatSectors > sectorCount_) Fail("mini FAT mayor que el fichero");
    const std::string raw = ReadChain(miniFatStart, uint64_t(miniFatSectors) * sectorSize_, false);
    for (size_t i = 0; i + 4 <= raw.size(); i += 4) miniFat_.push_back(Le32(raw.data() + i));
  }
}

// The caller must pass an entry that lies inside directory_. Refusing sizes above the file's also
// bounds the memory that ReadChain reserves.
uint64_t TCompoundFile::StreamSize(size_t entry) const {
  uint64_t size = Le64(directory_.data() + entry * kEntrySize + 0x78);
  if (sectorSize_ == 512) size &= 0xFFFFFFFF;  // version 3 files leave the high half undefined
  if (size > bytes_.size()) Fail("flujo mayor que el fichero");
  return size;
}

std::optional<std::string> TCompoundFile::ReadRootStream(const std::u16string& name) const {
  const size_t entries = directory_.size() / kEntrySize;
  auto field = [&](size_t entry, size_t off) { return Le32(directory_.data() + entry * kEntrySize + off); };
  // The root's children form a tree through the sibling links; walk it once.
  std::vector<bool> seen(entries, false);
  // Only sibling links are followed from here, never the child link of another entry, so streams
  // inside nested storages are not found. The sort order of the tree is not relied on.
  std::vector<uint32_t> pending{field(0, 0x4C)};
  while (!pending.empty()) {
    const uint32_t e = pending.back();
    pending.pop_back();
    if (e == kNoStream) continue;
    if (e >= entries) Fail("entrada de directorio no válida " + std::to_string(e));
    if (seen[e]) Fail("directorio en bucle");
    seen[e] = true;
    const unsigned char* raw = reinterpret_cast<const unsigned char*>(directory_.data() + e * kEntrySize);
    const unsigned nameBytes = raw[0x40] | raw[0x41] << 8;
    if (nameBytes > 64 || nameBytes % 2 != 0) Fail("nombre de entrada no válido");
    std::u16string entryName;
    // The stored length counts the closing zero character, which the loop leaves out: 10 bytes
    // give 4 characters.
    for (unsigned i = 0; i + 2 < nameBytes; i += 2) entryName += char16_t(raw[i] | raw[i + 1] << 8);
    if (raw[0x42] == 2 && entryName == name) {
      const uint64_t size = StreamSize(e);
      // A stream of exactly miniCutoff_ bytes is read from regular sectors; only smaller ones come
      // from the mini stream.
      return ReadChain(field(e, 0x74), size, size < miniCutoff_);
    }
    pending.push_back(field(e, 0x44));
    pending.push_back(field(e, 0x48));
  }
  return std::nullopt;
}
