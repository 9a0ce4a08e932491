#pragma once
// Internal to the REST transport: a server's TLS stream straight on its TCP
// socket, with a deadline, for Beast's HTTP reads and writes.
//
//   TlsStream stream(std::move(socket), ctx->native_handle());
//   stream.expires_after(10s);                   // the next operations' deadline
//   stream.async_handshake([](beast::error_code ec) { ... });
//   http::async_read(stream, buffer, parser, handler);
//   stream.async_shutdown([](beast::error_code ec) { ... });
//
// OpenSSL reads and writes the socket itself (non-blocking; the stream waits
// for the socket to be ready when it must), and its buffers are let go
// whenever they hold nothing (SSL_MODE_RELEASE_BUFFERS). So a connection
// that waits for its client holds no TLS buffer at all, only OpenSSL's state
// of the session (some kilobytes): Asio's SSL stream keeps 34 KiB of buffers
// of its own and a BIO pair of as much for the whole life of each one.
// A write sends what it is given up to one TLS record at a time, the small
// parts of a reply (its header and body) gathered into one record.
//
// The deadline is the stream's, not an operation's (as beast::tcp_stream's
// expires_after, but for every operation begun before it, whatever layer):
// when it passes, what waits on the socket ends with beast::error::timeout,
// and an operation begun after it ends so at once. The socket itself
// (socket()) may be read or written raw after TLS has ended, under the same
// deadline.
//
// Ownership and lifetime: the stream owns its socket and its SSL; what the
// deadline's timer needs is shared with it, so the stream may go while the
// timer's handler is still queued. An operation refers to the stream, which
// must outlive it (a connection's handlers hold the connection). Threads:
// one at a time (the connection's I/O thread); completions never run inside
// the call that begins the operation.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <memory>
#include <utility>

#include <boost/asio/async_result.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/compose.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/error.hpp>

using SSL = struct ssl_st;
using SSL_CTX = struct ssl_ctx_st;

namespace rest::detail {

class TlsStream {
 public:
  using Socket = boost::asio::ip::tcp::socket;
  using executor_type = Socket::executor_type;
  using Clock = std::chrono::steady_clock;

  // A server's stream on `socket` with a new SSL of `ctx`, which must outlive it.
  TlsStream(Socket socket, SSL_CTX* ctx);
  ~TlsStream();
  TlsStream(const TlsStream&) = delete;
  TlsStream& operator=(const TlsStream&) = delete;

  executor_type get_executor() noexcept { return state_->socket.get_executor(); }
  Socket& socket() { return state_->socket; }
  SSL* native_handle() { return ssl_; }

  void expires_after(Clock::duration d) { expires_at(Clock::now() + d); }
  void expires_at(Clock::time_point when);
  // Closes the socket; what waits on it ends.
  void close();

  template <class Token>
  auto async_handshake(Token&& token) {
    return Begin<void(boost::beast::error_code)>(Kind::Handshake, nullptr, 0, std::forward<Token>(token));
  }
  // Sends the close_notify and waits for the client's, unless SSL_RECEIVED_SHUTDOWN
  // is set already; what the client still sends meanwhile is dropped.
  template <class Token>
  auto async_shutdown(Token&& token) {
    return Begin<void(boost::beast::error_code)>(Kind::Shutdown, nullptr, 0, std::forward<Token>(token));
  }
  // Into the first buffer of `buffers` that has room.
  template <class MutableBuffers, class Token>
  auto async_read_some(const MutableBuffers& buffers, Token&& token) {
    boost::asio::mutable_buffer first;
    for (auto it = boost::asio::buffer_sequence_begin(buffers); it != boost::asio::buffer_sequence_end(buffers); ++it)
      if (boost::asio::mutable_buffer b(*it); b.size() > 0) {
        first = b;
        break;
      }
    return Begin<void(boost::beast::error_code, std::size_t)>(Kind::Read, first.data(), first.size(),
                                                              std::forward<Token>(token));
  }
  template <class ConstBuffers, class Token>
  auto async_write_some(const ConstBuffers& buffers, Token&& token) {
    Gathered g = Gather(boost::asio::buffer_sequence_begin(buffers), boost::asio::buffer_sequence_end(buffers));
    return Begin<void(boost::beast::error_code, std::size_t)>(Kind::Write, g.data, g.size, std::forward<Token>(token),
                                                              std::move(g.copy));
  }

 private:
  enum class Kind : unsigned char { Handshake, Read, Write, Shutdown };
  enum class Want : unsigned char { Nothing, Read, Write };
  // What the deadline's timer shares with the stream.
  struct State {
    explicit State(Socket s) : socket(std::move(s)), timer(socket.get_executor()) {}
    Socket socket;
    boost::asio::steady_timer timer;
    Clock::time_point deadline = Clock::time_point::max();
    bool timed_out = false;
  };
  // What one write sends: the first buffer, or the small first ones copied into one.
  struct Gathered {
    const void* data = nullptr;
    std::size_t size = 0;
    std::unique_ptr<unsigned char[]> copy;
  };
  // Below this a write's first buffer is gathered with the ones after it.
  static constexpr std::size_t kGatherBelow = 16 * 1024;

  template <class It>
  static Gathered Gather(It begin, It end) {
    Gathered g;
    std::size_t total = 0;
    int parts = 0;
    for (It it = begin; it != end && total < kGatherBelow; ++it) {
      const boost::asio::const_buffer b(*it);
      if (b.size() == 0) continue;
      if (parts++ == 0) {
        g.data = b.data();
        g.size = b.size();
      }
      total += b.size();
    }
    if (parts <= 1 || g.size >= kGatherBelow) return g;
    g.size = std::min(total, kGatherBelow);
    g.copy.reset(new unsigned char[g.size]);
    std::size_t at = 0;
    for (It it = begin; it != end && at < g.size; ++it) {
      const boost::asio::const_buffer b(*it);
      const std::size_t n = std::min(b.size(), g.size - at);
      std::memcpy(g.copy.get() + at, b.data(), n);
      at += n;
    }
    g.data = g.copy.get();
    return g;
  }

  // One step of an operation: done (`ec`, `n`), or what to wait for first.
  Want Step(Kind kind, void* data, std::size_t size, boost::beast::error_code& ec, std::size_t& n);
  // Whether the deadline has passed; on the socket's thread.
  bool Expired() const;

  // An operation as a sequence of steps with waits for the socket between them.
  struct Op {
    TlsStream& stream;
    Kind kind;
    void* data;
    std::size_t size;
    std::unique_ptr<unsigned char[]> copy;  // Gathered::copy
    enum { kStart, kWaiting, kPosted } state = kStart;
    boost::beast::error_code ec{};
    std::size_t n = 0;

    template <class Self>
    void operator()(Self& self, boost::beast::error_code waited = {}) {
      if (state == kPosted) return Complete(self);
      if (state == kWaiting && waited) {
        ec = waited == boost::asio::error::operation_aborted && stream.state_->timed_out
                 ? boost::beast::error_code(boost::beast::error::timeout)
                 : waited;
        return Complete(self);
      }
      const bool first = state == kStart;
      Want want = Want::Nothing;
      if (stream.Expired()) ec = boost::beast::error::timeout;
      else want = stream.Step(kind, data, size, ec, n);
      if (want != Want::Nothing) {
        state = kWaiting;
        return stream.state_->socket.async_wait(want == Want::Read ? Socket::wait_read : Socket::wait_write,
                                                std::move(self));
      }
      if (!first) return Complete(self);
      state = kPosted;  // never inside the call that began it
      boost::asio::post(stream.get_executor(), std::move(self));
    }
    template <class Self>
    void Complete(Self& self) {
      copy.reset();
      if constexpr (requires { self.complete(ec, n); }) self.complete(ec, n);
      else self.complete(ec);
    }
  };

  template <class Signature, class Token>
  auto Begin(Kind kind, const void* data, std::size_t size, Token&& token,
             std::unique_ptr<unsigned char[]> copy = nullptr) {
    return boost::asio::async_compose<Token, Signature>(Op{*this, kind, const_cast<void*>(data), size, std::move(copy)},
                                                        token, state_->socket);
  }

  std::shared_ptr<State> state_;
  SSL* ssl_;
};

}  // namespace rest::detail
