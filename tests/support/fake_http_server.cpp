#include "support/fake_http_server.h"
#include "support/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <stdexcept>

namespace testing_support {

namespace {

bool SendAll(int fd, const char* data, size_t len) {
  while (len > 0) {
    ssize_t n = ::send(fd, data, len, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    len -= size_t(n);
  }
  return true;
}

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

FakeHttpServer::FakeHttpServer(Handler handler) : handler_(std::move(handler)) {
  listenFd_ = ListenOnLoopback(16, port_);
  thread_ = std::thread([this] { Run(); });
}

FakeHttpServer::~FakeHttpServer() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  ::close(listenFd_);
}

std::string FakeHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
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
    Serve(fd);
    ::close(fd);
  }
}

void FakeHttpServer::Serve(int fd) {
  std::string data;
  char buf[4096];
  auto readMore = [&]() {
    pollfd p{fd, POLLIN, 0};
    while (!stop_) {
      int r = ::poll(&p, 1, 50);
      if (r < 0) return false;
      if (r == 0) continue;
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return false;
      data.append(buf, size_t(n));
      return true;
    }
    return false;
  };
  size_t headerEnd;
  while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos)
    if (!readMore()) return;

  FakeHttpRequest req;
  std::string head = data.substr(0, headerEnd);
  size_t lineEnd = head.find("\r\n");
  std::string requestLine = head.substr(0, lineEnd);
  size_t sp1 = requestLine.find(' ');
  size_t sp2 = requestLine.find(' ', sp1 + 1);
  req.method = requestLine.substr(0, sp1);
  req.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
  size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
  while (pos < head.size()) {
    size_t e = head.find("\r\n", pos);
    if (e == std::string::npos) e = head.size();
    std::string line = head.substr(pos, e - pos);
    if (size_t colon = line.find(':'); colon != std::string::npos)
      req.headers[Lower(Trim(line.substr(0, colon)))] = Trim(line.substr(colon + 1));
    pos = e + 2;
  }
  size_t contentLength = 0;
  if (auto it = req.headers.find("content-length"); it != req.headers.end())
    contentLength = std::stoul(it->second);
  while (data.size() < headerEnd + 4 + contentLength)
    if (!readMore()) return;
  req.body = data.substr(headerEnd + 4, contentLength);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(req);
  }

  FakeHttpResponse resp = handler_(req);
  std::string out = "HTTP/1.1 " + std::to_string(resp.status) + " " + resp.reason + "\r\n";
  bool hasLength = false;
  for (const auto& [n, v] : resp.headers) {
    out += n + ": " + v + "\r\n";
    if (Lower(n) == "content-length") hasLength = true;
  }
  if (!hasLength) out += "Content-Length: " + std::to_string(resp.body.size()) + "\r\n";
  out += "Connection: close\r\n\r\n";
  if (resp.trickleBytes == 0 || req.method == "HEAD") {
    if (req.method != "HEAD") out += resp.body;
    SendAll(fd, out.data(), out.size());
    return;
  }
  if (!SendAll(fd, out.data(), out.size())) return;
  for (size_t off = 0; off < resp.body.size() && !stop_; off += resp.trickleBytes) {
    size_t n = std::min(resp.trickleBytes, resp.body.size() - off);
    if (!SendAll(fd, resp.body.data() + off, n)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(resp.trickleDelayMs));
  }
}

}  // namespace testing_support
