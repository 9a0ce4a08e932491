#pragma once
// The kept-alive HTTPS connection of one booking-site caller in the load
// programs (bench::SiteCaller): TLS 1.2 over a blocking socket, one request
// written and its reply read at a time, as a site's back end calls the
// service. It sends what rest_test::Client sends for the same request (the
// same beast request, serialized by beast) and reads the reply with beast's
// parser, but without an event loop: a call is one write and the reads its
// reply takes, where the tests' client, made to time out every step through
// asio, spends a dozen polls of its loop and a timer per TLS record (the
// calendar's reply is many). A step still gives up after kStepTimeout (the
// socket's send and receive time-outs), so a fault shows as an error, not a
// hang.
// Ownership and lifetime: owns its socket and TLS state; closes them when it
// ends. Threads: one thread at a time.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <boost/asio/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include "restclient/https_client.h"

namespace bench {

class SiteConnection {
 public:
  static constexpr int kStepTimeout = 60;  // seconds, as the tests' client

  // Connects to 127.0.0.1:port and handshakes, trusting the test certificate
  // or the certificates of `caFile`; throws on failure.
  explicit SiteConnection(int port, const std::string& caFile = {}) {
    ctx_.reset(SSL_CTX_new(TLS_client_method()));
    if (!ctx_) throw std::runtime_error("SSL_CTX_new: " + Errors());
    SSL_CTX_set_min_proto_version(ctx_.get(), TLS1_2_VERSION);
    SSL_CTX_set_max_proto_version(ctx_.get(), TLS1_2_VERSION);
    SSL_CTX_set_verify(ctx_.get(), SSL_VERIFY_PEER, nullptr);
    const std::string ca = caFile.empty() ? rest_test::Cert().cert_file : caFile;
    if (SSL_CTX_load_verify_locations(ctx_.get(), ca.c_str(), nullptr) != 1)
      throw std::runtime_error("loading " + ca + ": " + Errors());
    // A reply of many records comes in with as few reads as the socket allows.
    SSL_CTX_set_read_ahead(ctx_.get(), 1);
    SSL_CTX_set_default_read_buffer_len(ctx_.get(), kReadAhead);

    fd_.fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_.fd < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    const timeval step{kStepTimeout, 0};
    const int one = 1;
    setsockopt(fd_.fd, SOL_SOCKET, SO_RCVTIMEO, &step, sizeof step);
    setsockopt(fd_.fd, SOL_SOCKET, SO_SNDTIMEO, &step, sizeof step);
    setsockopt(fd_.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<uint16_t>(port));
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_.fd, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0)
      throw std::runtime_error(std::string("connecting: ") + std::strerror(errno));

    ssl_.reset(SSL_new(ctx_.get()));
    if (!ssl_ || SSL_set_fd(ssl_.get(), fd_.fd) != 1) throw std::runtime_error("SSL_new: " + Errors());
    ERR_clear_error();
    if (SSL_connect(ssl_.get()) != 1) throw std::runtime_error("handshake: " + Errors());
  }
  SiteConnection(const SiteConnection&) = delete;
  SiteConnection& operator=(const SiteConnection&) = delete;

  // GET of `target` with the given headers; its reply. Throws when a step
  // fails or times out, or the reply is not HTTP.
  rest_test::Reply Get(const std::string& target, const std::pair<std::string, std::string>* header = nullptr) {
    namespace http = boost::beast::http;
    http::request<http::empty_body> req;
    req.method(http::verb::get);
    req.target(target);
    req.version(11);
    req.set(http::field::host, "127.0.0.1");
    if (header) req.insert(header->first, header->second);
    req.prepare_payload();
    Stream stream{*this};
    boost::beast::error_code ec;
    http::write(stream, req, ec);
    if (ec) throw std::runtime_error("writing the request: " + ec.message());
    http::response_parser<http::string_body> parser;
    parser.body_limit(64 * 1024 * 1024);
    http::read(stream, buffer_, parser, ec);
    if (ec) throw std::runtime_error("reading the reply: " + ec.message());
    auto& res = parser.get();
    rest_test::Reply r;
    r.status = int(res.result_int());
    r.pragma = std::string(res[http::field::pragma]);
    r.content_type = std::string(res[http::field::content_type]);
    r.keep_alive = res.keep_alive();
    r.body = std::move(res.body());
    return r;
  }

 private:
  static constexpr int kReadAhead = 256 * 1024;

  static std::string Errors() {
    std::string text;
    while (unsigned long e = ERR_get_error()) {
      char b[256];
      ERR_error_string_n(e, b, sizeof b);
      if (!text.empty()) text += "; ";
      text += b;
    }
    return text.empty() ? std::strerror(errno) : text;
  }

  // The connection as beast's synchronous stream: a write goes out as one
  // TLS record (the request's parts gathered first), a read takes what
  // SSL_read gives. OpenSSL's error queue stays empty between steps (a step
  // that fails ends the connection), as SSL_get_error needs it.
  struct Stream {
    SiteConnection& c;

    template <class Buffers>
    std::size_t write_some(const Buffers& buffers, boost::beast::error_code& ec) {
      c.out_.clear();
      for (auto b : boost::beast::buffers_range_ref(buffers))
        c.out_.append(static_cast<const char*>(b.data()), b.size());
      if (c.out_.empty()) return 0;
      int n = 0;
      do n = SSL_write(c.ssl_.get(), c.out_.data(), int(c.out_.size()));
      while (n <= 0 && Interrupted(n));
      if (n <= 0) return Failed(n, ec);
      ec = {};
      return std::size_t(n);
    }
    template <class Buffers>
    std::size_t read_some(const Buffers& buffers, boost::beast::error_code& ec) {
      for (auto b : boost::beast::buffers_range_ref(buffers)) {
        if (b.size() == 0) continue;
        const int size = int(std::min<std::size_t>(b.size(), 1u << 30));
        int n = 0;
        do n = SSL_read(c.ssl_.get(), b.data(), size);
        while (n <= 0 && Interrupted(n));
        if (n <= 0) return Failed(n, ec);
        ec = {};
        return std::size_t(n);
      }
      ec = {};
      return 0;
    }
    template <class Buffers>
    std::size_t write_some(const Buffers& buffers) {
      boost::beast::error_code ec;
      const std::size_t n = write_some(buffers, ec);
      if (ec) throw boost::system::system_error(ec);
      return n;
    }
    template <class Buffers>
    std::size_t read_some(const Buffers& buffers) {
      boost::beast::error_code ec;
      const std::size_t n = read_some(buffers, ec);
      if (ec) throw boost::system::system_error(ec);
      return n;
    }

    // Whether the failed step only met a signal (a socket with a time-out is
    // not resumed after one, even a stop: signal(7)) and is to be made again.
    bool Interrupted(int n) const {
      const int e = SSL_get_error(c.ssl_.get(), n);
      return (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) && errno == EINTR;
    }

    // The end of the stream as beast expects it; a time-out (the socket's,
    // which OpenSSL reports as a retry) and every other failure as such.
    std::size_t Failed(int n, boost::beast::error_code& ec) {
      const int e = SSL_get_error(c.ssl_.get(), n);
      if (e == SSL_ERROR_ZERO_RETURN) ec = boost::asio::error::eof;
      else if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) ec = boost::asio::error::timed_out;
      else if (e == SSL_ERROR_SYSCALL && errno == 0) ec = boost::asio::error::eof;
      else ec = boost::asio::error::connection_aborted;
      return 0;
    }
  };

  struct FreeCtx {
    void operator()(SSL_CTX* p) const { SSL_CTX_free(p); }
  };
  struct FreeSsl {
    void operator()(SSL* p) const { SSL_free(p); }
  };
  struct Fd {
    int fd = -1;
    ~Fd() {
      if (fd >= 0) close(fd);
    }
  };
  std::unique_ptr<SSL_CTX, FreeCtx> ctx_;
  Fd fd_;  // closed after the TLS state that uses it is freed
  std::unique_ptr<SSL, FreeSsl> ssl_;
  boost::beast::flat_buffer buffer_;  // what the socket gave beyond one reply (none from this server)
  std::string out_;                   // the request as it goes out
};

}  // namespace bench
