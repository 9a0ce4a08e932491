#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests of code that makes requests,
// in plain text or over TLS.
//
// The handler runs on the server's own thread, one connection at a time; every
// response closes its connection. In TLS mode the server makes a fresh
// self-signed certificate for the address 127.0.0.1 (not for the name
// "localhost"); a client trusts it by naming CaFile() as its CA file. The
// certificate files live in a temporary folder removed with the server. The
// destructor stops the thread and joins it.
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct ssl_ctx_st;

namespace testing_support {

struct FakeHttpRequest {
  std::string method;
  std::string target;                          // "/path?query" as sent
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

struct FakeHttpResponse {
  int status = 200;
  std::string reason = "OK";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // When > 0 the body is sent in pieces of this many bytes, trickleDelayMs
  // apart, stopping early when the client goes away or the server stops.
  size_t trickleBytes = 0;
  int trickleDelayMs = 0;
};

enum class FakeHttpTransport { Plain, Tls };

class FakeHttpServer {
 public:
  using Handler = std::function<FakeHttpResponse(const FakeHttpRequest&)>;

  // Throws std::runtime_error when it cannot listen or, in TLS mode, cannot
  // make or load its certificate.
  explicit FakeHttpServer(Handler handler, FakeHttpTransport transport = FakeHttpTransport::Plain);
  ~FakeHttpServer();  // stops and joins
  FakeHttpServer(const FakeHttpServer&) = delete;
  FakeHttpServer& operator=(const FakeHttpServer&) = delete;

  int Port() const { return port_; }
  // "http://127.0.0.1:<port>" + path, or "https://..." in TLS mode.
  std::string Url(const std::string& path = "/") const;
  // PEM file holding the server's certificate, to trust as a CA
  // (HttpClientOptions::caFile); empty in plain mode.
  const std::string& CaFile() const { return caFile_; }

  // Requests received so far, in order.
  std::vector<FakeHttpRequest> Requests() const;

 private:
  class Connection;
  void MakeTlsContext();
  void Run();
  void Serve(Connection& conn);

  Handler handler_;
  bool tls_ = false;
  std::string certDir_, caFile_;
  ssl_ctx_st* tlsContext_ = nullptr;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<FakeHttpRequest> requests_;
  std::thread thread_;
};

}  // namespace testing_support
