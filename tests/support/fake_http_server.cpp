/*
 * Serves HTTP/1.1 on a loopback port from one background thread, plain or over TLS with a
 * certificate made on the spot. Run accepts connections one after another; Serve reads a single
 * request from each, records it, asks the handler for a reply and writes it with "Connection:
 * close". stop_ is the shared signal to end: the polling loops look at it between short waits, and
 * the destructor sets it and joins before releasing what the thread uses. requests_ is shared with
 * callers of Requests() under mutex_.
 */
#include "support/fake_http_server.h"
#include "support/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace testing_support {

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

}  // namespace

// One accepted connection, plain or TLS: reads wait in short slices so that
// a stopping server is never held by a silent client.
class FakeHttpServer::Connection {
 public:
  Connection(int fd, SSL* ssl, const std::atomic<bool>& stop) : fd_(fd), ssl_(ssl), stop_(stop) {}

  // Appends what arrives to `data`; false when the peer went away or the
  // server stops.
  bool ReadMore(std::string& data) {
    char buf[4096];
    pollfd p{fd_, POLLIN, 0};
    while (!stop_) {
      // OpenSSL may still hold decrypted bytes of a record larger than buf; the socket would then
      // show nothing to read, and poll would wait for data that is already here.
      if (!ssl_ || SSL_pending(ssl_) == 0) {
        int r = ::poll(&p, 1, 50);
        if (r < 0) return false;
        if (r == 0) continue;
      }
      ssize_t n = ssl_ ? SSL_read(ssl_, buf, int(sizeof buf)) : ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) return false;
      data.append(buf, size_t(n));
      return true;
    }
    return false;
  }

  bool WriteAll(const char* data, size_t len) {
    while (len > 0) {
      // send may take only part of the data, so the loop goes on with the rest. MSG_NOSIGNAL turns
      // a closed peer into an error return; SSL_write has no such flag and needs SIGPIPE ignored.
      ssize_t n = ssl_ ? SSL_write(ssl_, data, int(len)) : ::send(fd_, data, len, MSG_NOSIGNAL);
      if (n <= 0) return false;
      data += n;
      len -= size_t(n);
    }
    return true;
  }

 private:
  int fd_;
  SSL* ssl_;
  const std::atomic<bool>& stop_;
};

FakeHttpServer::FakeHttpServer(Handler handler, FakeHttpTransport transport)
    : handler_(std::move(handler)), tls_(transport == FakeHttpTransport::Tls) {
  if (tls_) MakeTlsContext();
  try {
    listenFd_ = ListenOnLoopback(16, port_);
  } catch (...) {
    // The destructor does not run when a constructor throws, so the context and the folder are
    // released here.
    SSL_CTX_free(tlsContext_);
    std::error_code ec;
    if (!certDir_.empty()) fs::remove_all(certDir_, ec);
    throw;
  }
  thread_ = std::thread([this] { Run(); });
}

FakeHttpServer::~FakeHttpServer() {
  stop_ = true;
  // Joining comes first: the thread polls listenFd_ and uses tlsContext_ until Run returns.
  if (thread_.joinable()) thread_.join();
  ::close(listenFd_);
  SSL_CTX_free(tlsContext_);
  std::error_code ec;
  if (!certDir_.empty()) fs::remove_all(certDir_, ec);
}

void FakeHttpServer::MakeTlsContext() {
  // OpenSSL writes to sockets the client may already have closed.
  std::signal(SIGPIPE, SIG_IGN);
  std::string tmpl = (fs::temp_directory_path() / "corvana-tls-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a folder for the test certificate");
  certDir_ = tmpl;
  caFile_ = (fs::path(certDir_) / "cert.pem").string();
  const std::string key = (fs::path(certDir_) / "key.pem").string();
  const std::string cmd = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
                          "-subj '/CN=Corvana test' -addext 'subjectAltName=IP:127.0.0.1' -keyout '" +
                          key + "' -out '" + caFile_ + "' >/dev/null 2>&1";
  tlsContext_ = SSL_CTX_new(TLS_server_method());
  if (std::system(cmd.c_str()) != 0 || !tlsContext_ ||
      SSL_CTX_use_certificate_file(tlsContext_, caFile_.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_use_PrivateKey_file(tlsContext_, key.c_str(), SSL_FILETYPE_PEM) != 1) {
    // The constructor calls this outside its try block, so a failure has to clean up here.
    SSL_CTX_free(tlsContext_);
    std::error_code ec;
    fs::remove_all(certDir_, ec);
    throw std::runtime_error("cannot make or load the test certificate (openssl req)");
  }
}

std::string FakeHttpServer::Url(const std::string& path) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<FakeHttpRequest> FakeHttpServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

void FakeHttpServer::Run() {
  while (!stop_) {
    pollfd p{listenFd_, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    if (!tls_) {
      Connection conn(fd, nullptr, stop_);
      Serve(conn);
    } else {
      // The handshake and TLS reads block: a bound keeps a silent client from
      // holding the server.
      timeval tv{2, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      SSL* ssl = SSL_new(tlsContext_);
      if (ssl && SSL_set_fd(ssl, fd) == 1 && SSL_accept(ssl) == 1) {
        Connection conn(fd, ssl, stop_);
        Serve(conn);
        SSL_shutdown(ssl);
      }
      SSL_free(ssl);
      ERR_clear_error();
    }
    ::close(fd);
  }
}

void FakeHttpServer::Serve(Connection& conn) {
  std::string data;
  size_t headerEnd;
  while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos)
    if (!conn.ReadMore(data)) return;

  FakeHttpRequest req;
  std::string head = data.substr(0, headerEnd);
  size_t lineEnd = head.find("\r\n");
  std::string requestLine = head.substr(0, lineEnd);
  size_t sp1 = requestLine.find(' ');
  size_t sp2 = requestLine.find(' ', sp1 + 1);
  req.method = requestLine.substr(0, sp1);
  // "GET /a HTTP/1.1" has spaces at 3 and 6, so the target is the 2 characters from 4.
  req.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
  size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
  while (pos < head.size()) {
    size_t e = head.find("\r\n", pos);
    if (e == std::string::npos) e = head.size();
    std::string line = head.substr(pos, e - pos);
    // Names are stored in lower case, so the content-length lookup below works however the client
    // wrote it; a repeated header keeps its last value.
    if (size_t colon = line.find(':'); colon != std::string::npos)
      req.headers[Lower(Trim(line.substr(0, colon)))] = Trim(line.substr(colon + 1));
    pos = e + 2;
  }
  size_t contentLength = 0;
  if (auto it = req.headers.find("content-length"); it != req.headers.end()) contentLength = std::stoul(it->second);
  // With the blank line at offset 80 and a length of 20, this waits for 104 bytes; without the
  // header the length is 0 and the body empty.
  while (data.size() < headerEnd + 4 + contentLength)
    if (!conn.ReadMore(data)) return;
  req.body = data.substr(headerEnd + 4, contentLength);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Recorded before the handler runs, so the request is listed by the time the client gets its
    // reply. The lock ends before handler_ is called, which may therefore use Requests().
    requests_.push_back(req);
  }

  FakeHttpResponse resp = handler_(req);
  std::string out = "HTTP/1.1 " + std::to_string(resp.status) + " " + resp.reason + "\r\n";
  bool hasLength = false;
  for (const auto& [n, v] : resp.headers) {
    out += n + ": " + v + "\r\n";
    // A handler that sets its own Content-Length keeps it, even one that differs from the body.
    if (Lower(n) == "content-length") hasLength = true;
  }
  if (!hasLength) out += "Content-Length: " + std::to_string(resp.body.size()) + "\r\n";
  out += "Connection: close\r\n\r\n";
  // HEAD gets the same headers, including the body's length, but never the body.
  if (resp.trickleBytes == 0 || req.method == "HEAD") {
    if (req.method != "HEAD") out += resp.body;
    conn.WriteAll(out.data(), out.size());
    return;
  }
  if (!conn.WriteAll(out.data(), out.size())) return;
  // A 250-byte body with trickleBytes 100 goes out as 100, 100 and 50. stop_ is checked before
  // each piece, so the destructor does not have to wait for the whole body.
  for (size_t off = 0; off < resp.body.size() && !stop_; off += resp.trickleBytes) {
    size_t n = std::min(resp.trickleBytes, resp.body.size() - off);
    if (!conn.WriteAll(resp.body.data() + off, n)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(resp.trickleDelayMs));
  }
}

}  // namespace testing_support
