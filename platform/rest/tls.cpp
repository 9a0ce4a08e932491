/*
 * Runs OpenSSL directly on a non-blocking socket through a small custom BIO. When the socket is
 * not ready, the BIO sets a retry flag, SSL_get_error turns that into a want, and Step hands it to
 * the operation, which waits for the socket and calls Step again. A timer enforces the deadline by
 * cancelling such waits, and Expired() catches operations that begin or resume after it.
 */
#include "platform/rest/tls.h"

#include <cerrno>

#include <sys/socket.h>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <boost/asio/error.hpp>
#include <boost/asio/ssl/error.hpp>

#include "platform/errors.h"

namespace rest::detail {

namespace net = boost::asio;
using boost::beast::error_code;

namespace {

// A BIO on the socket's descriptor that never raises SIGPIPE (a client gone
// mid-reply is an error of the write, not the end of the process).
// Its data is the stream's socket: once closed, its descriptor (which a new
// connection may have by then) is never used again.
int SocketOf(BIO* bio) { return static_cast<net::ip::tcp::socket*>(BIO_get_data(bio))->native_handle(); }

int BioWrite(BIO* bio, const char* data, int size) {
  BIO_clear_retry_flags(bio);
  const ssize_t n = ::send(SocketOf(bio), data, std::size_t(size), MSG_NOSIGNAL);
  // The flag makes OpenSSL report WANT_WRITE, so the operation waits; without it a full send
  // buffer would count as a broken connection.
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) BIO_set_retry_write(bio);
  return int(n);
}

int BioRead(BIO* bio, char* data, int size) {
  BIO_clear_retry_flags(bio);
  const ssize_t n = ::recv(SocketOf(bio), data, std::size_t(size), 0);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) BIO_set_retry_read(bio);
  // 0 means the peer closed the connection; no retry flag is set, and Step reports
  // stream_truncated.
  return int(n);
}

// Nothing is buffered here, so a flush has always succeeded; answering 0 would make OpenSSL fail
// the handshake when it flushes its messages.
long BioCtrl(BIO*, int cmd, long, void*) { return cmd == BIO_CTRL_FLUSH ? 1 : 0; }

int BioCreate(BIO* bio) {
  BIO_set_init(bio, 1);
  return 1;
}

const BIO_METHOD* SocketMethod() {
  // Built once and shared by the streams; if the setup throws, the next call tries again.
  static BIO_METHOD* const method = [] {
    BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK | BIO_TYPE_DESCRIPTOR, "corvana socket");
    if (!m || BIO_meth_set_write(m, BioWrite) != 1 || BIO_meth_set_read(m, BioRead) != 1 ||
        BIO_meth_set_ctrl(m, BioCtrl) != 1 || BIO_meth_set_create(m, BioCreate) != 1)
      throw Exception("Could not set up TLS on sockets");
    return m;
  }();
  return method;
}

error_code SslError(unsigned long e) { return {int(e), net::error::get_ssl_category()}; }

}  // namespace

TlsStream::TlsStream(Socket socket, SSL_CTX* ctx)
    : state_(std::make_shared<State>(std::move(socket))), ssl_(SSL_new(ctx)) {
  BIO* bio = ssl_ ? BIO_new(SocketMethod()) : nullptr;
  if (!bio) {
    // The destructor does not run when a constructor throws, so the SSL is freed by hand; SSL_free
    // accepts null.
    SSL_free(ssl_);
    throw Exception("Could not set up TLS on a connection");
  }
  // The socket lives in the shared State on the heap, so this address stays valid as long as
  // `state_` does.
  BIO_set_data(bio, &state_->socket);
  SSL_set_bio(ssl_, bio, bio);
  // With partial writes one call may send a single record: 40000 bytes at the usual 16384 limit go
  // out as 16384, 16384 and 7232 over three writes, so callers must heed the returned count.
  SSL_set_mode(ssl_, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER | SSL_MODE_RELEASE_BUFFERS);
  SSL_set_read_ahead(ssl_, 1);  // a record with its header in one read
  SSL_set_accept_state(ssl_);
  error_code ignored;
  state_->socket.non_blocking(true, ignored);
}

TlsStream::~TlsStream() {
  SSL_free(ssl_);
  close();
}

void TlsStream::expires_at(Clock::time_point when) {
  State& s = *state_;
  s.deadline = when;
  s.timed_out = false;
  s.timer.expires_at(when);  // a wait for an earlier deadline ends as aborted
  s.timer.async_wait([weak = std::weak_ptr<State>(state_)](const error_code& ec) {
    const auto s = weak.lock();
    // A handler already queued when the deadline moves is not aborted. If it was due at 10 s and
    // the deadline is now 20 s, the clock is still below the deadline and it does nothing.
    if (ec || !s || Clock::now() < s->deadline) return;
    // Set before the cancel, so that the aborted wait is reported as a timeout.
    s->timed_out = true;
    error_code ignored;
    s->socket.cancel(ignored);
  });
}

void TlsStream::close() {
  error_code ignored;
  state_->timer.cancel();
  state_->socket.close(ignored);
}

bool TlsStream::Expired() const { return state_->timed_out || Clock::now() >= state_->deadline; }

TlsStream::Want TlsStream::Step(Kind kind, void* data, std::size_t size, error_code& ec, std::size_t& n) {
  if (!state_->socket.is_open()) {
    ec = net::error::bad_descriptor;
    return Want::Nothing;
  }
  // SSL_get_error also looks at this thread's error queue, where an entry left by another
  // connection would be taken for this one's failure.
  ERR_clear_error();
  errno = 0;
  int r = 0;
  switch (kind) {
    case Kind::Handshake: r = SSL_do_handshake(ssl_); break;
    case Kind::Shutdown:
      // 0 once ours is sent: then the client's is read (1 once it came).
      r = SSL_shutdown(ssl_);
      if (r == 0) r = SSL_shutdown(ssl_);
      if (r == 0) return Want::Read;
      break;
    case Kind::Read:
      if (size == 0) return Want::Nothing;
      r = SSL_read_ex(ssl_, data, size, &n);
      break;
    case Kind::Write:
      if (size == 0) return Want::Nothing;
      r = SSL_write_ex(ssl_, data, size, &n);
      break;
  }
  if (r > 0) return Want::Nothing;
  const int sys = errno;
  switch (SSL_get_error(ssl_, r)) {
    case SSL_ERROR_WANT_READ: return Want::Read;
    case SSL_ERROR_WANT_WRITE: return Want::Write;
    case SSL_ERROR_ZERO_RETURN: ec = net::error::eof; break;
    case SSL_ERROR_SYSCALL:
      if (const unsigned long e = ERR_get_error()) ec = SslError(e);
      else ec = sys ? error_code(sys, boost::system::system_category()) : error_code(net::ssl::error::stream_truncated);
      break;
    case SSL_ERROR_SSL:
      // Peeking leaves the entry in the queue for SslError to fetch.
      ec = ERR_GET_REASON(ERR_peek_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING
               ? error_code(net::ssl::error::stream_truncated)
               : SslError(ERR_get_error());
      break;
    default: ec = SslError(ERR_get_error()); break;
  }
  ERR_clear_error();
  // An empty error queue gives code 0, which would read as success; a failed step must carry an
  // error.
  if (!ec) ec = net::ssl::error::stream_truncated;
  n = 0;
  return Want::Nothing;
}

}  // namespace rest::detail
