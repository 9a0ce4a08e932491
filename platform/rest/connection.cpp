#include "platform/rest/connection.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <openssl/ssl.h>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/core/read_size.hpp>
#include <boost/beast/http.hpp>

#include "platform/addresslist.h"
#include "platform/rest/body.h"
#include "platform/rest/caller.h"
#include "platform/rest/connections.h"
#include "platform/rest/core.h"
#include "platform/rest/tls.h"
#include "platform/rest/wire.h"

namespace rest::detail {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;
using namespace std::chrono_literals;

namespace {

constexpr std::size_t kHeaderLimit = 64 * 1024;  // request line and headers
constexpr auto kWriteTimeout = 120s;
constexpr auto kShutdownTimeout = 5s;
// After refusing a request the client may still be sending (the rest of a body
// over the limit): at most this much of it is read and dropped before closing,
// each read within kShutdownTimeout of the last, all within kReadTimeout.
constexpr std::size_t kDrainLimit = 32 * 1024 * 1024;
constexpr std::size_t kReadChunk = 64 * 1024;
// Reply bytes of a connection that the kernel holds unsent at most
// (TCP_NOTSENT_LOWAT): a client that stops reading stops its calls too.
constexpr int kUnsentLimit = 16 * 1024;
// What a connection holds on to of a larger request's buffer, or of a reply
// once written, while it waits for the next request (none while the table is
// crowded, connections.h).
constexpr std::size_t kSpareBuffer = 64 * 1024;

bool IsHttpSyntaxError(const beast::error_code& ec) {
  return ec.category() == beast::error_code(http::error::bad_method).category() && ec != http::error::end_of_stream &&
         ec != http::error::partial_message;
}

class Connection final : public Replier, public Seated, public std::enable_shared_from_this<Connection> {
 public:
  // `remote` is the peer's address, `peer` what TestPeerAddress made of it
  // (else `remote`), `counted` the caller key it is counted under.
  Connection(Served& served, IoThread& io, tcp::socket&& socket, std::shared_ptr<ssl::context> tls, std::string remote,
             std::string peer, std::string counted)
      : Seated(std::move(counted)),
        served_(served),
        io_(io),
        tls_(std::move(tls)),
        stream_(std::move(socket), tls_->native_handle()),
        remote_(std::move(remote)),
        peer_(std::move(peer)) {}

  ~Connection() override {
    Mark(Span::BetweenRequests);
    served_.table.Closed(*this);
  }

  // Once admitted; `crowded` as Admit said.
  void Run(bool crowded) {
    net::dispatch(stream_.get_executor(), [self = shared_from_this(), crowded] { self->Handshake(crowded); });
  }

  std::shared_ptr<Seated> Hold() override { return weak_from_this().lock(); }
  // From any thread.
  void GiveWay() override {
    net::post(stream_.get_executor(), [self = shared_from_this()] { self->DoClose(); });
  }

  // From the worker that runs its call.
  void Running() override {
    {
      std::lock_guard lock(give_up_mu_);
      give_up_ = nullptr;
    }
    served_.table.Enter(*this, Phase::Running);
  }
  void Parked(std::function<void()> give_up) override {
    {
      std::lock_guard lock(give_up_mu_);
      give_up_ = std::move(give_up);
    }
    served_.table.Enter(*this, Phase::Queued);  // it may give way again
  }

 private:
  void Handshake(bool crowded) {
    stream_.expires_after(crowded ? kHandshakeTimeoutCrowded : kHandshakeTimeout);
    stream_.async_handshake([self = shared_from_this()](beast::error_code ec) {
      if (ec) return self->DoClose();
      self->WaitForRequest();
    });
  }

  // Until the first byte of the next request the connection only waits
  // (Idle), for as long as the table of connections says (connections.h).
  void WaitForRequest() {
    Mark(Span::BetweenRequests);
    bool crowded = false;
    if (closed_ || !served_.table.Enter(*this, Phase::Idle, &crowded)) return DoClose();
    KeepLittle(crowded);
    if (buffer_.size() > 0) return Read();  // the client sent it already
    stream_.expires_after(crowded ? kIdleTimeoutCrowded : kIdleTimeout);
    stream_.async_read_some(buffer_.prepare(beast::read_size(buffer_, kReadChunk)),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                              if (ec) return self->DoClose();  // left, timed out or displaced
                              self->buffer_.commit(n);
                              self->Read();
                            });
  }

  void Read() {
    if (closed_ || !served_.table.Enter(*this, Phase::Reading)) return DoClose();
    Mark(Span::InRequest);
    request_start_ = std::chrono::steady_clock::now();
    parser_.emplace();
    parser_->header_limit(kHeaderLimit);
    parser_->body_limit(served_.core.Config().MaxRequestBody);
    ReadDeadline();
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnHeader(ec); });
  }

  // The rest of the request's time (connections.h): the whole request
  // within kReadTimeout of its first byte, kCrowdedRequestTime while crowded.
  void ReadDeadline() {
    const bool crowded = served_.table.Crowded();
    stream_.expires_at(request_start_ + (crowded ? kCrowdedRequestTime : kReadTimeout));
  }

  void OnHeader(beast::error_code ec) {
    if (ec) return OnReadError(ec);
    auto& req = parser_->get();
    if (beast::iequals(req[http::field::expect], "100-continue")) {
      // The client waits for this before it sends the body.
      continue_.emplace(http::status::continue_, req.version());
      http::async_write(stream_, *continue_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
        if (ec) return self->DoClose();
        self->ReadBody();
      });
      return;
    }
    ReadBody();
  }

  // The body a part at a time, each with its deadline.
  void ReadBody() {
    if (parser_->is_done()) return OnRequest();
    ReadDeadline();
    http::async_read_some(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->OnReadError(ec);
      self->ReadBody();
    });
  }

  void OnReadError(beast::error_code ec) {
    if (ec == http::error::header_limit)
      return SendError(http::status::request_header_fields_too_large, "Request header too large");
    if (ec == http::error::body_limit) return SendError(http::status::payload_too_large, "Request body too large");
    if (IsHttpSyntaxError(ec)) return SendError(http::status::bad_request, "Bad request");
    DoClose();  // the client left, timed out or broke the TLS stream
  }

  // The reply to a request refused before it was read in full, sent at once;
  // the connection ends with Refused() after it.
  void SendError(http::status status, const char* message) {
    keep_alive_ = false;
    refused_ = true;
    version_ = 11;
    Send({int(status), wire::ErrorBody(message), {}});
  }

  // After the reply to a refused request: TLS ends with the server's
  // close_notify, without waiting for the client's, since the client may
  // still be sending what was refused (which is not parsed any more); then
  // Drain().
  void Refused() {
    served_.table.Enter(*this, Phase::Closing);
    SSL* ssl = stream_.native_handle();
    SSL_set_shutdown(ssl, SSL_get_shutdown(ssl) | SSL_RECEIVED_SHUTDOWN);  // ours only: done once sent
    stream_.expires_after(kShutdownTimeout);
    stream_.async_shutdown([self = shared_from_this()](beast::error_code ec) {
      if (ec) return self->DoClose();
      self->Drain();
    });
  }

  // Closing a socket whose received bytes were not read makes TCP reset the
  // connection, and the client may lose the error reply still in its buffers.
  // So: no more sending (FIN; the reply said Connection: close), then read and
  // drop what the client sends (a body of up to kDrainLimit still on its
  // way), bounded in bytes and time, then close.
  void Drain() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    DrainSome(0, std::chrono::steady_clock::now() + kReadTimeout);
  }

  void DrainSome(std::size_t drained, std::chrono::steady_clock::time_point until) {
    buffer_.clear();
    stream_.expires_at(std::min(until, std::chrono::steady_clock::now() + kShutdownTimeout));
    stream_.socket().async_read_some(buffer_.prepare(kReadChunk),
                                     [self = shared_from_this(), drained, until](beast::error_code ec, std::size_t n) {
                                       if (ec || drained + n >= kDrainLimit) return self->DoClose();
                                       self->DrainSome(drained + n, until);
                                     });
  }

  void OnRequest() {
    auto req = parser_->release();
    // A reply to HEAD would carry a body the client does not read: end the connection after it.
    keep_alive_ = req.keep_alive() && req.method() != http::verb::head;
    version_ = req.version();

    Request r;
    r.verb = std::string(req.method_string());
    r.target = std::string(req.target());
    for (auto range = req.equal_range(http::field::pragma); range.first != range.second; ++range.first) {
      if (!r.pragma.empty()) r.pragma += ',';
      r.pragma += std::string(range.first->value());
    }
    r.authorization = std::string(req[http::field::authorization]);
    const bool forwarded = req.find("Forwarded") != req.end() || req.find("X-Forwarded-For") != req.end() ||
                           req.find("X-Real-IP") != req.end();
    r.body = std::move(req.body());
    const auto& test_peer = served_.core.Config().TestPeerAddress;
    std::string peer = test_peer ? test_peer(remote_) : remote_;
    const bool trusted = served_.proxies.Contains(peer);
    r.via = !forwarded ? Via::Direct : trusted ? Via::TrustedProxy : Via::OtherPeer;
    if (r.via == Via::OtherPeer && served_.untrusted_proxy) served_.untrusted_proxy(peer);
    if (trusted) {
      CallerAndProxy client = Client(req, peer);
      r.remote_address = std::move(client.client);
      r.proxy = std::move(client.proxy);
    } else {
      r.remote_address = std::move(peer);
    }
    r.caller = r.remote_address == peer_ ? Caller() : CallerKey(r.remote_address);
    r.thread_free = io_.active.load(std::memory_order_relaxed) <= 1;

    // Until a worker runs it (Running), the call waits, and may give way.
    if (!served_.table.Enter(*this, Phase::Queued)) return DoClose();
    io_.HandedOff();
    served_.core.Handle(std::move(r), shared_from_this());
  }

  // The client of a request from `peer`, which may be a trusted proxy (caller.h).
  CallerAndProxy Client(const http::request<RequestBody>& req, const std::string& peer) {
    ProxyHeaders headers;
    for (auto range = req.equal_range("Forwarded"); range.first != range.second; ++range.first)
      headers.forwarded.emplace_back(range.first->value().data(), range.first->value().size());
    for (auto range = req.equal_range("X-Forwarded-For"); range.first != range.second; ++range.first)
      headers.x_forwarded_for.emplace_back(range.first->value().data(), range.first->value().size());
    return CallerOf(peer, served_.proxies, headers);
  }

  // From a worker, or from OnRequest for a reply that needs no worker.
  void Reply(Response response) override {
    if (io_.io.get_executor().running_in_this_thread()) {
      io_.Answered();
      return Send(std::move(response));
    }
    // One request at a time per connection: the reply waits in the connection
    // and the handler carries only the reference.
    reply_ = std::move(response);
    net::post(io_.io, [self = shared_from_this()] {
      self->io_.Answered();
      self->Send(std::move(self->reply_));
    });
    io_.replies.fetch_add(1, std::memory_order_release);
  }

  bool Gone() const override { return gone_.load(std::memory_order_relaxed); }

  void Send(Response response) {
    if (closed_) return;
    if (!served_.table.Enter(*this, Phase::Writing)) return DoClose();
    response_ = {};
    response_.version(version_);
    response_.result(unsigned(response.status));
    response_.set(http::field::content_type, "application/json");
    if (!response.pragma.empty()) response_.set(http::field::pragma, response.pragma);
    response_.keep_alive(keep_alive_);
    response_.body() = std::move(response.body);
    response_.prepare_payload();
    stream_.expires_after(kWriteTimeout);
    http::async_write(stream_, response_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->DoClose();
      if (self->keep_alive_) return self->WaitForRequest();
      self->Shutdown();
    });
  }

  // What a large request or reply took beyond kSpareBuffer (all of it while
  // crowded) goes back before the connection waits for the next request.
  void KeepLittle(bool crowded) {
    const std::size_t keep = crowded ? 0 : kSpareBuffer;
    if (response_.body().capacity() > keep) response_.body() = std::string();
    if (buffer_.capacity() > std::max(keep, buffer_.size())) buffer_.shrink_to_fit();
  }

  void Shutdown() {
    if (refused_) return Refused();
    served_.table.Enter(*this, Phase::Closing);
    stream_.expires_after(kShutdownTimeout);
    stream_.async_shutdown([self = shared_from_this()](beast::error_code) { self->DoClose(); });
  }

  // Whether the connection is between a request's first byte and the end of
  // its reply, as its I/O thread counts them.
  enum class Span : bool { BetweenRequests, InRequest };
  void Mark(Span span) {
    const bool active = span == Span::InRequest;
    if (active == active_) return;
    active_ = active;
    io_.active.fetch_add(active ? 1 : -1, std::memory_order_relaxed);
  }

  void DoClose() {
    gone_ = true;
    Mark(Span::BetweenRequests);
    if (closed_) return;
    closed_ = true;
    stream_.close();
    // A call parked for a turn gives its place up with the connection.
    std::function<void()> give_up;
    {
      std::lock_guard lock(give_up_mu_);
      give_up.swap(give_up_);
    }
    if (give_up) give_up();
  }

  Served& served_;
  IoThread& io_;                       // the connection's I/O thread
  std::shared_ptr<ssl::context> tls_;  // outlives the stream
  TlsStream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<RequestBody>> parser_;
  std::optional<http::response<http::empty_body>> continue_;
  http::response<http::string_body> response_;
  Response reply_;  // from the worker to Send
  const std::string remote_;
  const std::string peer_;                               // as TestPeerAddress gave it when accepted
  std::chrono::steady_clock::time_point request_start_;  // the current request's first byte
  bool keep_alive_ = false;
  bool refused_ = false;  // end with Refused() instead of a full TLS shutdown
  unsigned version_ = 11;
  bool closed_ = false;            // on the connection's I/O thread
  bool active_ = false;            // on the connection's I/O thread (Mark)
  std::atomic<bool> gone_{false};  // read by workers
  std::mutex give_up_mu_;
  std::function<void()> give_up_;  // while its call is parked (Parked)
};

}  // namespace

void Serve(Served& served, IoThread& io, tcp::socket socket, std::shared_ptr<ssl::context> tls) {
  beast::error_code ignored;
  std::string remote;
  if (const auto ep = socket.remote_endpoint(ignored); !ignored) remote = ep.address().to_string();
  const auto& test_peer = served.core.Config().TestPeerAddress;
  std::string peer = test_peer ? test_peer(remote) : remote;
  const bool proxy = served.proxies.Contains(peer);
  std::string counted = CallerKey(peer);
  socket.set_option(tcp::no_delay(true), ignored);
  // What the client has not taken stays in the kernel up to kUnsentLimit:
  // past it the reply's write waits, and with it the connection's next
  // request, instead of the send buffer growing to megabytes of replies
  // (and of calls run) for a client that reads none.
  const int unsent = kUnsentLimit;
  setsockopt(socket.native_handle(), IPPROTO_TCP, TCP_NOTSENT_LOWAT, &unsent, sizeof unsent);
  auto conn = std::make_shared<Connection>(served, io, std::move(socket), std::move(tls), std::move(remote),
                                           std::move(peer), std::move(counted));
  const ConnectionTable::Admission a = served.table.Admit(*conn, proxy);
  if (a.displaced) a.displaced->GiveWay();
  if (a.admitted) conn->Run(a.crowded);  // else it closes as it goes: nothing was read, nothing is answered
}

}  // namespace rest::detail
