#pragma once
// A throw-away certificate and a small HTTPS client that speaks to a server
// on 127.0.0.1: the REST transport and API tests and the benchmarks that call
// the service from outside use it. Not part of the service.
// Threads: a Client belongs to one thread at a time; Cert() may be called
// from any thread.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/rest/server.h"

namespace rest_test {

// A self-signed certificate and its key (encrypted with KeyPassphrase()), made
// once per test program in a temporary folder.
struct TestCert {
  std::string cert_file;
  std::string key_file;
};
const TestCert& Cert();
const char* KeyPassphrase();

// Writes a self-signed certificate for localhost and 127.0.0.1, valid for a
// day, and its P-256 key, encrypted with `passphrase` unless that is empty.
void WriteSelfSignedCertificate(const std::string& certFile, const std::string& keyFile, const std::string& passphrase);

// A server configuration that serves the test certificate with the given
// thread counts; the caller sets the rest (hooks, limits) before starting.
rest::ServerConfig TestServerConfig(int workers, int io_threads);

struct Reply {
  int status = 0;
  std::string body;
  std::string pragma;  // "" when the reply has none
  std::string content_type;
  bool keep_alive = false;
};

// One TLS connection (kept alive between requests). Every step gives up after
// a few seconds so that a fault shows as a failure, not a hang.
class Client {
 public:
  // Connects and handshakes with TLS 1.2, trusting the test certificate or
  // the certificates of `caFile`, from the local address `from` (a loopback
  // address of 127.0.0.0/8; "" any); throws on failure.
  explicit Client(int port, const std::string& caFile = {}, const std::string& from = {});
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  Reply Send(const std::string& verb, const std::string& target, const std::string& body = "",
             const std::vector<std::pair<std::string, std::string>>& headers = {});
  // Writes `bytes` as they are and reads one reply.
  Reply SendRaw(const std::string& bytes);
  void Write(const std::string& bytes);
  Reply ReadReply();
  // True when the server has closed the connection (read gives end of stream or an error).
  bool ServerClosed();
  // How the server ended the connection, read up to its end: "close_notify"
  // when it ended TLS cleanly, else the client's error ("stream truncated"
  // for a TCP close without it, "timed out" while it stays open).
  std::string HowServerClosed();

 private:
  friend std::string HandshakeError(int port, int tls_version);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Handshakes with exactly the given protocol version (TLS1_VERSION ...
// TLS1_3_VERSION); "" on success, else the client's error text.
std::string HandshakeError(int port, int tls_version);

// "dssession=<id>,dssessionexpires=<ms>" -> <id>
std::string SessionOf(const std::string& pragma);
// The Pragma header that continues a session.
std::pair<std::string, std::string> SessionHeader(const std::string& id);

// Collects log lines; Callback() goes into ServerConfig::OnLog.
class LogSink {
 public:
  std::function<void(int, const std::string&)> Callback() {
    return [this](int level, const std::string& text) {
      std::lock_guard lock(mu_);
      lines_.emplace_back(level, text);
    };
  }
  std::vector<std::pair<int, std::string>> Lines() const {
    std::lock_guard lock(mu_);
    return lines_;
  }

 private:
  mutable std::mutex mu_;
  std::vector<std::pair<int, std::string>> lines_;
};

}  // namespace rest_test
