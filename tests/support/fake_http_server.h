#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests of code that makes requests.
// One connection at a time; every response closes its connection.
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

class FakeHttpServer {
 public:
  using Handler = std::function<FakeHttpResponse(const FakeHttpRequest&)>;

  explicit FakeHttpServer(Handler handler);
  ~FakeHttpServer();  // stops and joins
  FakeHttpServer(const FakeHttpServer&) = delete;
  FakeHttpServer& operator=(const FakeHttpServer&) = delete;

  int Port() const { return port_; }
  std::string Url(const std::string& path = "/") const;  // "http://127.0.0.1:<port>" + path

  // Requests received so far, in order.
  std::vector<FakeHttpRequest> Requests() const;

 private:
  void Run();
  void Serve(int fd);

  Handler handler_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<FakeHttpRequest> requests_;
  std::thread thread_;
};

}  // namespace testing_support
