/*
 * Turns display requests into bytes for a serial pole display and writes them to its port. Command
 * strings come from the settings table, become raw bytes in ConstructCommand and end in Send,
 * while Print first converts its text to the display's code page. InitPort has to open the port
 * before anything can go out; until then Send only logs. Both raise EPortError and catch it
 * themselves, and they share lastError_, so a later log line can carry the errno of an earlier
 * failure.
 */
#include "components/displaytpv.h"

#include <fcntl.h>
#include <iconv.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "components/datafolder.h"
#include "platform/codepage.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/inifile.h"
#include "platform/paths.h"

namespace {

// The character set of the pole displays we drive.
const char* const kDisplayCodePage = "CP850";

// A port error, raised inside InitPort and Send and logged there.
class EPortError : public Exception {
 public:
  EPortError(const std::string& m, int code) : Exception(m), code(code) {}
  int code;
};

// The lead byte's top bits give the length: 0xE2 & 0xF0 is 0xE0, so 3. A stray continuation byte
// counts as 1, which keeps the caller moving forward.
int Utf8SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

std::string ToDisplayCodePage(const std::string& utf8) {
  iconv_t cd = iconv_open(kDisplayCodePage, "UTF-8");
  if (cd == iconv_t(-1)) throw EOSError(std::string("iconv: ") + std::strerror(errno));
  std::string out;
  char buf[256];
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  while (inLeft > 0) {
    char* o = buf;
    size_t oLeft = sizeof buf;
    const size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    out.append(buf, o - buf);
    // errno has a meaning only when iconv returned -1. A full buffer just needs another round;
    // what was converted before a bad character is already in out.
    if (r != size_t(-1) || errno == E2BIG) continue;
    // Not in the code page, or broken UTF-8: one '?' for the character.
    out += '?';
    // Capped at what is left, so a sequence cut short at the end cannot make inLeft wrap around.
    // The euro sign, E2 82 AC, is not in CP850: three bytes skipped, one '?' sent.
    const size_t skip = std::min<size_t>(inLeft, Utf8SequenceLength(static_cast<unsigned char>(*in)));
    in += skip;
    inLeft -= skip;
  }
  iconv_close(cd);
  return out;
}

}  // namespace

TDisplayTPV::TDisplayTPV() : modeMask_(std::string("\x04\x01M<MODE>\x17")) {
  ini_ = std::make_unique<TIniFile>(PathJoin(ComponentsDataFolder(), "DEC.ini"));
  commands_.IniFile = ini_.get();
  commands_.ReadIniFile();
}

TDisplayTPV::~TDisplayTPV() {
  // Detached before the file is freed, so the table never holds a dangling pointer.
  commands_.IniFile = nullptr;
  ini_.reset();
  ClosePort();
}

void TDisplayTPV::ClosePort() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void TDisplayTPV::InitPort() {
  ClosePort();
  try {
    // O_NOCTTY keeps the device from becoming the controlling terminal, and O_CLOEXEC keeps the
    // descriptor out of programs started later.
    fd_ = ::open(Port.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
      lastError_ = errno;
      throw EPortError("Error abriendo puerto", errno);
    }
    termios tio{};
    if (::tcgetattr(fd_, &tio) != 0) {
      lastError_ = errno;
      throw EPortError("Error configurando puerto", errno);
    }
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B9600);
    ::cfsetospeed(&tio, B9600);
    // CSIZE is a field of several bits, so it is cleared before CS8 is set. CLOCAL ignores the
    // modem control lines.
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (::tcsetattr(fd_, TCSANOW, &tio) != 0) lastError_ = errno;  // as the settings call, not checked further
  } catch (const EPortError& e) {
    LogError(e.what(), false);
  }
}

void TDisplayTPV::Send(const std::string& data) {
  try {
    // After a failed open, lastError_ still holds its errno, so the log line tells why there is no
    // port.
    if (fd_ < 0) throw EPortError("Error, el puerto no está abierto", lastError_);
    size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = ::write(fd_, data.data() + done, data.size() - done);
      // write may take only part of the data or be interrupted by a signal; the loop carries on
      // from the bytes already accepted.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        lastError_ = errno;
        throw EPortError("Error enviando datos al puerto", errno);
      }
      done += size_t(n);
    }
  } catch (const EPortError& e) {
    LogError(e.what(), true);
  }
}

void TDisplayTPV::LogError(const std::string& message, bool withCode) {
  std::string line = FormatDateTime("dd/mm/yyyy hh:nn:ss", Now()) + " | " + message;
  if (withCode) line += " | " + std::to_string(lastError_);
  const std::string path = PathJoin(ComponentsDataFolder(), "display.log");
  std::ofstream log(path, std::ios::binary | std::ios::app);
  log << Utf8ToCp1252(line) << "\r\n";
  log.flush();
  // Checked after the flush, because a buffered write fails only then. EOSError is not an
  // EPortError, so it leaves InitPort or Send and reaches the caller.
  if (!log) throw EOSError("No se puede escribir " + path);
}

int TDisplayTPV::HexToInt(const char* p) {
  int value = 0;
  for (int i = 0; i < 4 && p[i]; ++i) {
    const unsigned char c = static_cast<unsigned char>(p[i]);
    int digit;
    // '7' is 0x37 and gives 7; 'C' is 0x43, so 3 + 9 = 12 in the next branch.
    if (c >= 0x2A && c <= 0x3F) digit = c & 0x0F;
    else if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) digit = (c & 0x0F) + 9;
    else break;
    value = value * 16 + digit;
  }
  return value;
}

std::string TDisplayTPV::ASCIITOHEX(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (text[i] != '\\') {
      out += text[i++];
      continue;
    }
    // Up to two characters after the backslash are consumed, hexadecimal or not. "\5C" gives 5 *
    // 16 + 12 = 92, a literal backslash; a backslash at the very end gives a zero byte.
    const std::string digits = text.substr(i + 1, 2);
    out += static_cast<char>(HexToInt(digits.c_str()));
    i += 1 + digits.size();
  }
  return out;
}

void TDisplayTPV::SendCommand(EscCommand c) { Send(ConstructCommand(commands_.Get(c))); }

void TDisplayTPV::CursorRight() { SendCommand(EscCommand::CursorRight); }
void TDisplayTPV::CursorLeft() { SendCommand(EscCommand::CursorLeft); }
void TDisplayTPV::CursorUp() { SendCommand(EscCommand::CursorUp); }
void TDisplayTPV::CursorDown() { SendCommand(EscCommand::CursorDown); }
void TDisplayTPV::CursorMostRight() { SendCommand(EscCommand::CursorMostRight); }
void TDisplayTPV::CursorMostLeft() { SendCommand(EscCommand::CursorMostLeft); }
void TDisplayTPV::CursorHome() { SendCommand(EscCommand::CursorHome); }
void TDisplayTPV::CursorBottom() { SendCommand(EscCommand::CursorBottom); }
void TDisplayTPV::Clear() { SendCommand(EscCommand::Clear); }
void TDisplayTPV::ClearCursorLine() { SendCommand(EscCommand::ClearCursorLine); }
void TDisplayTPV::Initialize() { SendCommand(EscCommand::Initialize); }
void TDisplayTPV::SelectOverwriteMode() { SendCommand(EscCommand::SelectOverwriteMode); }
void TDisplayTPV::SelectVerticalScrollMode() { SendCommand(EscCommand::SelectVerticalScrollMode); }
void TDisplayTPV::SelectHorizontalScrollMode() { SendCommand(EscCommand::SelectHorizontalScrollMode); }
void TDisplayTPV::SelfTest() { SendCommand(EscCommand::SelfTest); }
void TDisplayTPV::DisplayTimeContinuously() { SendCommand(EscCommand::DisplayTimeContinuously); }

void TDisplayTPV::CursorPosition(unsigned a, unsigned b) {
  // The two position bytes are added after the conversion, so a value of 0x5C is not taken for a
  // backslash.
  Send(ConstructCommand(commands_.Get(EscCommand::CursorPosition)) + char(a & 0xFF) + char(b & 0xFF));
}

// The text is converted together with the command, so a backslash in it starts a hexadecimal pair.
void TDisplayTPV::Blink(const std::string& text) { Send(ConstructCommand(commands_.Get(EscCommand::Blink) + text)); }

void TDisplayTPV::DisplayTime(unsigned short hour, unsigned short minute) {
  if (hour > 23 || minute > 59) return;
  // Hour and minute go as binary values, not digits: 14:05 is sent as 0E 05.
  Send(ConstructCommand(commands_.Get(EscCommand::DisplayTime)) + char(hour) + char(minute));
}

void TDisplayTPV::TurnAnunciatorONOFF(unsigned a, unsigned b) {
  if (a >= RowCount || b >= ColCount) return;
  // Here the numbers are decimal digits: 1 and 12 are sent as 1F 23 31 31 32.
  Send(ConstructCommand("\\1F\\23" + std::to_string(a) + std::to_string(b)));
}

void TDisplayTPV::SelectCharacterSet(char c) { Send(std::string("\x04\x01I") + c + '\x0F'); }

// The mask holds raw bytes and skips ConstructCommand. With the default mask, '1' is sent as 04 01
// 4D 31 17.
void TDisplayTPV::SetMode(char c) { Send(StringReplace(modeMask_, "<MODE>", std::string(1, c), true)); }

void TDisplayTPV::Print(const std::string& utf8) { Send(ToDisplayCodePage(utf8)); }
