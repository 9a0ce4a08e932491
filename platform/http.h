#pragma once
// Outgoing HTTP(S) requests and e-mail (SMTP) over libcurl.
//
// HTTPS always checks the peer's certificate and host name and speaks TLS 1.2
// or later. Plain http:// URLs are refused unless the request allows them
// (a setting of the caller must ask for it). Redirects are not followed.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Settings shared by the requests of one client: trust, plain-HTTP permission
// and time limits. A caller keeps one of these and applies it to its requests.
struct HttpClientOptions {
  std::string caFile;           // PEM bundle to trust instead of the system store; empty = system store
  bool verifyPeer = true;       // false only where a setting explicitly asks for it (also drops the host check)
  bool allowPlainHttp = false;  // accept http:// URLs
  long connectTimeoutMs = 30000;
  long timeoutMs = 0;       // whole request; 0 = no limit
  long stallTimeoutMs = 0;  // ends a transfer that receives nothing for this long (checked about
                            // once a second); 0 = no limit
  std::string userAgent = "Corvana";
};

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest : HttpClientOptions {
  std::string method = "GET";  // GET, POST, PUT, DELETE, HEAD, ...
  std::string url;
  HttpHeaders headers;
  std::string body;  // sent when not empty (and always for POST/PUT)
  // Basic authentication, sent as an "Authorization: Basic ..." header when user is not empty.
  std::string user;
  std::string password;
  // Called while the transfer runs with the bytes received so far and the
  // expected total (0 when unknown); returning false aborts the request.
  std::function<bool(uint64_t received, uint64_t total)> progress;
  // Checked while the transfer runs; when it becomes true the request ends
  // with an error at the next check (well within a second).
  const std::atomic<bool>* cancel = nullptr;
};

struct HttpResponse {
  int status = 0;          // HTTP status; 0 when no response came (then error says why)
  std::string statusLine;  // "HTTP/1.1 404 Not Found"
  HttpHeaders headers;     // of the final response, in arrival order
  std::string body;
  std::string error;       // empty when a response came, whatever its status
  bool cancelled = false;  // ended by the cancel flag or the progress callback

  bool Ok() const { return error.empty() && status >= 200 && status < 300; }
  // Value of the first header of that name (case-insensitive); empty when absent.
  std::string Header(const std::string& name) const;
};

// Performs the request. Never throws for network, TLS or protocol failures:
// they come back as status 0 with an error text.
HttpResponse HttpFetch(const HttpRequest& request);

// Transport security of an SMTP connection.
enum class SmtpSecurity {
  Auto,         // implicit TLS on port 465, STARTTLS (required) on any other port
  ImplicitTls,  // smtps://
  StartTls,     // plain connection upgraded with STARTTLS; refused when the server does not offer it
  Plain,        // no TLS at all; only where a setting asks for it
};

struct SmtpMessage {
  std::string host;
  int port = 465;
  SmtpSecurity security = SmtpSecurity::Auto;
  std::string caFile;  // as in HttpClientOptions
  bool verifyPeer = true;
  long timeoutMs = 60000;
  std::string user;  // logs in when not empty
  std::string password;
  // Restricts the log-in ("AUTH=LOGIN": that mechanism only, and the send
  // fails when the server does not offer it); empty: the best offered.
  std::string loginOptions;
  std::string fromName;  // UTF-8
  std::string fromAddress;
  std::vector<std::string> to;  // addresses
  std::string subject;          // UTF-8
  std::string body;             // UTF-8 text; line breaks LF or CR LF
  // When not empty, an HTML version of the body (UTF-8 here), sent beside the
  // text as multipart/alternative in htmlCharset: "utf-8" as it is,
  // "ISO-8859-1" converted (a character outside it becomes '?').
  std::string htmlBody;
  std::string htmlCharset = "utf-8";
};

// The MIME text of the message: headers, then the text/plain utf-8 body in
// base64, or with an HTML body both parts of a multipart/alternative.
std::string BuildMimeMessage(const SmtpMessage& message);

// Sends the message. Returns an empty text on success, otherwise the reason.
std::string SmtpSend(const SmtpMessage& message);
