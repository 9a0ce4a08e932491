/*
 * Runs one HTTP request or sends one e-mail per call through libcurl, blocking the calling thread
 * until it ends. HttpFetch checks the address and headers, sets up a fresh handle and lets libcurl
 * feed the response to OnBody, OnHeader and OnProgress, which share a Transfer on its stack.
 * SmtpSend checks its fields, has BuildMimeMessage compose the whole text in memory, and OnRead
 * hands that to libcurl in pieces. Both go through GlobalInit before creating a handle and share
 * SetTls and CurlError, and both report failures as text in their result.
 */
#include "platform/http.h"

#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <memory>
#include <mutex>
#include <random>

namespace {

void GlobalInit() {
  // libcurl's global setup has to come before any handle exists and must not run twice at once;
  // the flag makes late callers wait until the first has finished it.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using EasyPtr = std::unique_ptr<CURL, EasyDeleter>;
using SlistPtr = std::unique_ptr<curl_slist, SlistDeleter>;

// On failure libcurl returns null and leaves the list as it was, so the old list stays owned and
// the line is simply not added.
bool Append(SlistPtr& list, const std::string& line) {
  curl_slist* next = curl_slist_append(list.get(), line.c_str());
  if (!next) return false;
  // For a list that already has entries, next is the same head pointer, so reset alone would free
  // the list just extended. Giving up the old pointer first avoids that.
  list.release();
  list.reset(next);
  return true;
}

std::string Lower(std::string s) {
  // std::tolower is undefined for negative values, which a plain char above 0x7F can be, hence the
  // cast.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// Packs three bytes into 24 bits and writes them as four 6-bit digits; a remainder of one or two
// bytes is padded with '='. "Man" gives "TWFu"; for "M" (77) the digits are 77 >> 2 = 19 'T' and
// (77 << 4) & 63 = 16 'Q', so the result is "TQ==".
std::string Base64(const std::string& in) {
  static const char* tbl = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((in.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
    out += tbl[v >> 18];
    out += tbl[(v >> 12) & 63];
    out += tbl[(v >> 6) & 63];
    out += tbl[v & 63];
  }
  if (i < in.size()) {
    unsigned v = (unsigned char)in[i] << 16;
    if (i + 1 < in.size()) v |= (unsigned char)in[i + 1] << 8;
    out += tbl[v >> 18];
    out += tbl[(v >> 12) & 63];
    out += i + 1 < in.size() ? tbl[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

void SetTls(CURL* c, const std::string& caFile, bool verifyPeer) {
  // This is the lowest version accepted, not the only one.
  curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, verifyPeer ? 1L : 0L);
  // 2 asks for a certificate that matches the host name; with verifyPeer false the name check goes
  // together with the chain check.
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, verifyPeer ? 2L : 0L);
  if (!caFile.empty()) {
    // A named CA file is the only trust: the system's folder of CAs is not consulted.
    curl_easy_setopt(c, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
  }
}

std::string CurlError(CURLcode rc, const char* errbuf) {
  // The detailed text is preferred. The buffer stays empty when libcurl has nothing to add, so
  // callers zero it before the transfer and the generic text for the code is used instead.
  return errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(rc));
}

// State the callbacks share during one curl_easy_perform. The pointers are borrowed from
// HttpFetch's request and response. lastBytes starts at -1 so that the first progress call, even
// with 0 bytes, counts as a change and starts the stall clock.
struct Transfer {
  const HttpRequest* req;
  HttpResponse* resp;
  // For the stall limit: the bytes received when they last changed, and when.
  curl_off_t lastBytes = -1;
  std::chrono::steady_clock::time_point lastChange = std::chrono::steady_clock::now();
  bool stalled = false;
};

size_t OnBody(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  t->resp->body.append(data, size * n);
  // libcurl takes any count other than the one it passed as a write error and ends the transfer,
  // so the full size is returned.
  return size * n;
}

size_t OnHeader(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string line(data, size * n);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  // libcurl passes one header line per call. The blank line that ends the block is empty after
  // stripping and matches neither branch, so it is ignored.
  if (line.rfind("HTTP/", 0) == 0) {
    // A new response starts (after a 100 Continue, for instance): keep only the last one.
    t->resp->statusLine = line;
    t->resp->headers.clear();
  } else if (size_t colon = line.find(':'); colon != std::string::npos && colon > 0) {
    t->resp->headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
  }
  return size * n;
}

// libcurl calls this regularly, also while no data moves, which is what lets a cancel or a stall
// be noticed. A nonzero return aborts the transfer; the flag set beforehand tells HttpFetch why.
int OnProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (t->req->cancel && t->req->cancel->load()) {
    t->resp->cancelled = true;
    return 1;
  }
  if (t->req->progress && !t->req->progress(uint64_t(dlnow), uint64_t(dltotal))) {
    t->resp->cancelled = true;
    return 1;
  }
  const auto now = std::chrono::steady_clock::now();
  if (dlnow != t->lastBytes) {
    t->lastBytes = dlnow;
    t->lastChange = now;
  } else if (t->req->stallTimeoutMs > 0 && now - t->lastChange > std::chrono::milliseconds(t->req->stallTimeoutMs)) {
    // Only received bytes reset the clock. With stallTimeoutMs at 5000, dlnow staying at 0 for
    // longer than 5 seconds ends the transfer just as a pause halfway does.
    t->stalled = true;
    return 1;
  }
  return 0;
}

}  // namespace

std::string HttpResponse::Header(const std::string& name) const {
  const std::string key = Lower(name);
  // Headers keep their arrival order, so with repeated names, such as several Set-Cookie lines,
  // this gives the first one.
  for (const auto& [n, v] : headers)
    if (Lower(n) == key) return v;
  return {};
}

HttpResponse HttpFetch(const HttpRequest& req) {
  HttpResponse resp;
  const std::string scheme = Lower(req.url.substr(0, req.url.find(':')));
  if (scheme != "https" && !(scheme == "http" && req.allowPlainHttp)) {
    // The address is not repeated: it may carry credentials, and errors end up in logs.
    resp.error =
        scheme == "http" ? "Plain HTTP is not allowed by the settings" : "Unsupported address (only https is accepted)";
    return resp;
  }
  // A request cancelled before it starts ends here without opening a connection.
  if (req.cancel && req.cancel->load()) {
    resp.cancelled = true;
    resp.error = "Request cancelled";
    return resp;
  }

  GlobalInit();
  EasyPtr easy(curl_easy_init());
  if (!easy) {
    resp.error = "Cannot start an HTTP request";
    return resp;
  }
  CURL* c = easy.get();
  char errbuf[CURL_ERROR_SIZE] = {};
  Transfer t{&req, &resp};

  SlistPtr headers;
  bool hasAuth = false;
  for (const auto& [name, value] : req.headers) {
    // A line break would split one entry into two header lines. The whole request is refused
    // rather than sent with an altered header.
    if (HasLineBreak(name) || HasLineBreak(value) || name.empty()) {
      resp.error = "Invalid request header";
      return resp;
    }
    // An Authorization header given by the caller takes precedence over user and password, so two
    // of them are not sent.
    if (Lower(name) == "authorization") hasAuth = true;
    Append(headers, name + ": " + value);
  }
  if (!req.user.empty() && !hasAuth) Append(headers, "Authorization: Basic " + Base64(req.user + ":" + req.password));
  Append(headers, "Expect:");  // no 100-continue round trip for bodies

  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(c, CURLOPT_URL, req.url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, req.allowPlainHttp ? "http,https" : "https");
  // Keeps libcurl from using signals for its timeouts, which matters in a program with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, req.connectTimeoutMs);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, req.timeoutMs);
  if (!req.userAgent.empty()) curl_easy_setopt(c, CURLOPT_USERAGENT, req.userAgent.c_str());
  SetTls(c, req.caFile, req.verifyPeer);

  // The comparison is case-sensitive, and req.body is handed over only in the last branch, so GET
  // and HEAD go out without a body.
  const std::string method = req.method.empty() ? "GET" : req.method;
  if (method == "GET") {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  } else if (method == "HEAD") {
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  } else {
    // POSTFIELDS below already makes the request a POST; for PUT, DELETE and others only the
    // method word is replaced.
    if (method != "POST") curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
    // With an explicit size libcurl does not look for a terminating zero, so binary bodies go out
    // whole. It does not copy the data: req.body must stay unchanged until the transfer ends.
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(req.body.size()));
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, req.body.c_str());
  }
  // The list is borrowed, not copied, so headers has to live until curl_easy_perform returns.
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  // Progress reporting is off by default; without this OnProgress would not run and cancel and the
  // stall limit would have no effect.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);

  CURLcode rc = curl_easy_perform(c);
  // CURLE_OK means a complete response arrived, whatever its status: a 404 returns here with
  // status 404 and an empty error.
  if (rc == CURLE_OK) {
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    resp.status = int(status);
    return resp;
  }
  // Whatever arrived before the failure is dropped, so a caller does not take half a body for a
  // whole one.
  resp.status = 0;
  resp.body.clear();
  resp.headers.clear();
  // A cancel and a stall both reach libcurl as an abort by the callback, so the flags are looked
  // at before its own text.
  if (resp.cancelled) resp.error = "Request cancelled";
  else if (t.stalled)
    resp.error = "Transfer stalled: nothing received for " + std::to_string(req.stallTimeoutMs) + " ms";
  else resp.error = CurlError(rc, errbuf);
  return resp;
}

// ---------------------------------------------------------------- SMTP

namespace {

bool IsAscii(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Header text without line breaks (a break would start a header of the sender's choosing).
std::string OneLine(const std::string& s) {
  std::string out;
  // Each break character becomes one blank, so CR LF leaves two.
  for (char c : s) out += (c == '\r' || c == '\n') ? ' ' : c;
  return out;
}

// RFC 2047 encoded word when the text is not plain ASCII.
std::string EncodeHeaderText(const std::string& s) {
  std::string t = OneLine(s);
  if (IsAscii(t)) return t;
  return "=?UTF-8?B?" + Base64(t) + "?=";
}

// Gives "<address>" alone, or the name before it. An ASCII name is quoted with '"' and '\'
// escaped; any other name becomes an encoded word, which has to stand outside quotes because mail
// readers do not decode it inside them.
std::string Mailbox(const std::string& name, const std::string& address) {
  std::string addr = "<";
  addr += OneLine(address);
  addr += '>';
  if (name.empty()) return addr;
  std::string n = OneLine(name);
  if (!IsAscii(n)) return EncodeHeaderText(n) + " " + addr;
  std::string quoted = "\"";
  for (char c : n) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\" " + addr;
}

std::string RfcDate() {
  // Mail dates need English names whatever the locale, so they come from these tables rather than
  // from strftime.
  static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  time_t now = time(nullptr);
  struct tm tm {};
  localtime_r(&now, &tm);
  // Offset from UTC in minutes. The sign is taken off first so that / and % work on a positive
  // number: -12600 seconds gives -210, then '-' and 210, printed as "-0330".
  long off = tm.tm_gmtoff / 60;
  char sign = off < 0 ? '-' : '+';
  if (off < 0) off = -off;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %d %s %04d %02d:%02d:%02d %c%02ld%02ld", days[tm.tm_wday], tm.tm_mday,
                months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec, sign, off / 60, off % 60);
  return buf;
}

std::string MessageId(const std::string& fromAddress) {
  std::random_device rd;
  std::mt19937_64 gen((uint64_t(rd()) << 32) ^ rd());
  char buf[40];
  // BuildMimeMessage cuts its boundary out of these 16 zero-padded hex digits, so their width and
  // place right after '<' must not change.
  std::snprintf(buf, sizeof buf, "%016llx.%ld", (unsigned long long)gen(), long(time(nullptr)));
  size_t at = fromAddress.find('@');
  std::string domain = at == std::string::npos ? "localhost" : OneLine(fromAddress.substr(at + 1));
  std::string id = "<";
  id += buf;
  id += '@';
  id += domain;
  id += '>';
  return id;
}

// Turns CR LF, a lone CR and a lone LF each into one CR LF: "a\nb\r\nc" becomes "a\r\nb\r\nc".
std::string CrLfText(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out += "\r\n";
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else if (s[i] == '\n') {
      out += "\r\n";
    } else {
      out += s[i];
    }
  }
  return out;
}

// The host is pasted into a URL, where '/', '@' or '?' would change its meaning, so only name
// characters and those of a bracketed IPv6 address pass.
bool ValidHost(const std::string& h) {
  if (h.empty()) return false;
  return std::all_of(h.begin(), h.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' || c == ':' || c == '[' ||
           c == ']';
  });
}

struct Upload {
  const std::string* data;
  size_t pos = 0;
};

// Copies the next piece, at most what libcurl's buffer holds. Once pos reaches the end it returns
// 0, which libcurl takes as the end of the message.
size_t OnRead(char* buf, size_t size, size_t n, void* user) {
  auto* u = static_cast<Upload*>(user);
  size_t len = std::min(size * n, u->data->size() - u->pos);
  std::copy_n(u->data->data() + u->pos, len, buf);
  u->pos += len;
  return len;
}

// One body part: its type headers, a blank line and the text in base64 lines.
void AppendPart(std::string& msg, const std::string& type, const std::string& charset, const std::string& text) {
  msg += "Content-Type: " + type + "; charset=" + charset + "\r\n";
  msg += "Content-Transfer-Encoding: base64\r\n";
  msg += "\r\n";
  // Works on bytes, so the text must already be in the charset named above; line breaks are
  // normalized before encoding because base64 hides them from the mail server.
  const std::string encoded = Base64(CrLfText(text));
  // 76 characters is the longest base64 line MIME allows and holds 57 bytes. The break after each
  // line also puts a following boundary at the start of its own line.
  for (size_t i = 0; i < encoded.size(); i += 76) msg += encoded.substr(i, 76) + "\r\n";
}

bool IsLatin1Name(const std::string& charset) {
  std::string n;
  for (char c : charset) n += char(std::tolower(static_cast<unsigned char>(c)));
  return n == "iso-8859-1" || n == "latin1" || n == "iso8859-1";
}

// UTF-8 to ISO-8859-1: code points above 0xFF and broken sequences become '?'.
std::string Utf8ToLatin1(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += char(c);
      ++i;
      continue;
    }
    // The lead byte gives the sequence length. For C3 A9 that is 2: cp starts as 3 and becomes 3
    // << 6 | 0x29 = 0xE9. A stray continuation byte gets length 1 and is not ok.
    size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    uint32_t cp = len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    bool ok = len > 1 && i + len <= s.size();
    for (size_t k = 1; ok && k < len; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + k]);
      ok = (cc & 0xC0) == 0x80;
      cp = (cp << 6) | (cc & 0x3F);
    }
    out += (ok && cp <= 0xFF) ? char(cp) : '?';
    // A valid sequence is skipped whole, so the euro sign gives one '?'. After a broken one only a
    // single byte is skipped, so decoding picks up at the next good character.
    i += ok ? len : 1;
  }
  return out;
}

}  // namespace

std::string BuildMimeMessage(const SmtpMessage& m) {
  std::string to;
  for (const auto& a : m.to) {
    if (!to.empty()) to += ", ";
    to += '<';
    to += OneLine(a);
    to += '>';
  }
  std::string msg;
  msg += "Date: " + RfcDate() + "\r\n";
  msg += "From: " + Mailbox(m.fromName, m.fromAddress) + "\r\n";
  msg += "To: " + to + "\r\n";
  msg += "Subject: " + EncodeHeaderText(m.subject) + "\r\n";
  msg += "Message-ID: " + MessageId(m.fromAddress) + "\r\n";
  msg += "MIME-Version: 1.0\r\n";
  if (m.htmlBody.empty()) {
    AppendPart(msg, "text/plain", "utf-8", m.body);
    return msg;
  }
  // Characters 1 to 16 are the random digits after '<'. The '_' is not in the base64 alphabet, so
  // the boundary cannot occur inside an encoded part.
  const std::string boundary = "=_corvana_" + MessageId(m.fromAddress).substr(1, 16);
  msg += "Content-Type: multipart/alternative; boundary=\"" + boundary + "\"\r\n\r\n";
  msg += "--" + boundary + "\r\n";
  // Plain text goes first because readers of multipart/alternative show the last part they can
  // handle.
  AppendPart(msg, "text/plain", "utf-8", m.body);
  msg += "--" + boundary + "\r\n";
  const std::string charset = OneLine(m.htmlCharset.empty() ? std::string("utf-8") : m.htmlCharset);
  AppendPart(msg, "text/html", charset, IsLatin1Name(charset) ? Utf8ToLatin1(m.htmlBody) : m.htmlBody);
  msg += "--" + boundary + "--\r\n";
  return msg;
}

std::string SmtpSend(const SmtpMessage& m) {
  if (!ValidHost(m.host)) return "Invalid SMTP server: " + m.host;
  if (m.port <= 0 || m.port > 65535) return "Invalid SMTP port";
  if (m.fromAddress.empty() || HasLineBreak(m.fromAddress)) return "Invalid sender address";
  if (m.to.empty()) return "No recipient";
  for (const auto& a : m.to)
    if (a.empty() || HasLineBreak(a)) return "Invalid recipient address";

  SmtpSecurity sec = m.security;
  if (sec == SmtpSecurity::Auto) sec = m.port == 465 ? SmtpSecurity::ImplicitTls : SmtpSecurity::StartTls;

  GlobalInit();
  EasyPtr easy(curl_easy_init());
  if (!easy) return "Cannot start an SMTP session";
  CURL* c = easy.get();
  char errbuf[CURL_ERROR_SIZE] = {};

  const std::string url =
      std::string(sec == SmtpSecurity::ImplicitTls ? "smtps://" : "smtp://") + m.host + ":" + std::to_string(m.port);
  const std::string from = "<" + m.fromAddress + ">";
  SlistPtr rcpt;
  for (const auto& a : m.to) Append(rcpt, "<" + a + ">");
  // up and rcpt are read by libcurl during the transfer without being copied, so payload and the
  // list must stay alive until curl_easy_perform returns.
  const std::string payload = BuildMimeMessage(m);
  Upload up{&payload};

  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, m.timeoutMs);
  // Connecting gets at most 30 seconds of the total: with the default 60000 the limit here is
  // 30000, with 10000 it is 10000.
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, std::min(m.timeoutMs, 30000L));
  SetTls(c, m.caFile, m.verifyPeer);
  if (sec == SmtpSecurity::StartTls) curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
  if (!m.user.empty()) {
    curl_easy_setopt(c, CURLOPT_USERNAME, m.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, m.password.c_str());
    if (!m.loginOptions.empty()) curl_easy_setopt(c, CURLOPT_LOGIN_OPTIONS, m.loginOptions.c_str());
  }
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
  curl_easy_setopt(c, CURLOPT_READFUNCTION, OnRead);
  curl_easy_setopt(c, CURLOPT_READDATA, &up);
  // For an SMTP URL this turns the transfer into sending a mail, with its text pulled through
  // OnRead.
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);

  CURLcode rc = curl_easy_perform(c);
  if (rc != CURLE_OK) return CurlError(rc, errbuf);
  return {};
}
