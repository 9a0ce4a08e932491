// The HTTPS side of the REST server: TLS, HTTP/1.1 parsing with size limits,
// keep-alive. Everything after a parsed request happens in core.cpp.
#include "platform/rest/server.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <future>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/core/read_size.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include "platform/addresslist.h"
#include "platform/errors.h"
#include "platform/loglimiter.h"
#include "platform/rest/caller.h"
#include "platform/rest/core.h"
#include "platform/rest/giveback.h"
#include "platform/rest/wire.h"

namespace rest {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;
using namespace std::chrono_literals;

namespace {

constexpr std::size_t kHeaderLimit = 64 * 1024;  // request line and headers
constexpr std::uint64_t kBodyLimit = 8 * 1024 * 1024;
// A connection's times, and the shorter ones while the table of connections
// is crowded: where each holds, Transport::Admit.
constexpr auto kHandshakeTimeout = 10s;
constexpr auto kHandshakeTimeoutCrowded = 3s;
constexpr auto kIdleTimeout = 120s;  // a keep-alive connection waiting for its next request
constexpr auto kIdleTimeoutCrowded = 5s;
constexpr auto kReadTimeout = 120s;  // a whole request, from its first byte
constexpr auto kCrowdedRequestTime = 5s;
// A request sent at a normal rate (Transport::Admit): at least this many bytes
// a second from its first byte, as they reach the socket, TLS records included.
constexpr std::uint64_t kMinRequestRate = 500;
// How many of the connections waiting longest are looked at for one that
// may give way (Transport::Victim).
constexpr int kGiveWayLooks = 64;
// The peers whose proxy headers were not read that ServerConfig::OnUntrustedProxy
// hears of, per Start.
constexpr std::size_t kUntrustedProxiesNamed = 16;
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
// crowded, Transport::Admit).
constexpr std::size_t kSpareBuffer = 64 * 1024;
// Once this many connections were open at a time, the memory they held goes
// back to the system when the count has fallen to half of it (see Closed).
constexpr std::size_t kGiveBackAfter = 64;

std::string OpenSslErrors() {
  std::string text;
  while (unsigned long e = ERR_get_error()) {
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    if (!text.empty()) text += "; ";
    text += buf;
  }
  return text.empty() ? "unknown error" : text;
}

int PassphraseCallback(char* buf, int size, int /*rwflag*/, void* userdata) {
  const auto* phrase = static_cast<const std::string*>(userdata);
  if (!phrase || size <= 0) return 0;
  int n = int(std::min<std::size_t>(phrase->size(), std::size_t(size)));
  std::memcpy(buf, phrase->data(), std::size_t(n));
  return n;
}

// A TLS 1.2 server context with the certificate and key of the configuration.
std::shared_ptr<ssl::context> MakeTlsContext(const ServerConfig& config) {
  auto ctx = std::make_shared<ssl::context>(ssl::context::tls_server);
  SSL_CTX* h = ctx->native_handle();
  SSL_CTX_set_min_proto_version(h, TLS1_2_VERSION);
  SSL_CTX_set_max_proto_version(h, TLS1_2_VERSION);
  SSL_CTX_set_options(h, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);

  ERR_clear_error();
  if (SSL_CTX_use_certificate_chain_file(h, config.CertFile.c_str()) != 1)
    throw Exception("Could not load certificate " + config.CertFile + ": " + OpenSslErrors());

  std::string phrase = config.KeyPassphrase ? config.KeyPassphrase() : std::string();
  SSL_CTX_set_default_passwd_cb(h, PassphraseCallback);
  SSL_CTX_set_default_passwd_cb_userdata(h, &phrase);
  const int loaded = SSL_CTX_use_PrivateKey_file(h, config.KeyFile.c_str(), SSL_FILETYPE_PEM);
  SSL_CTX_set_default_passwd_cb_userdata(h, nullptr);
  OPENSSL_cleanse(phrase.data(), phrase.size());
  if (loaded != 1) throw Exception("Could not load certificate key " + config.KeyFile + ": " + OpenSslErrors());
  if (SSL_CTX_check_private_key(h) != 1)
    throw Exception("Could not load certificate: the key does not match the certificate");
  return ctx;
}

// Counts the bytes a connection reads (as they reach the socket), so that the
// table of connections can tell a request sent at a normal rate from a slow
// one; it limits nothing. A rate policy of the connection's TCP stream.
class ReadCounter {
 public:
  explicit ReadCounter(std::atomic<std::uint64_t>& read) : read_(&read) {}

 private:
  friend class boost::beast::rate_policy_access;
  static constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();
  std::size_t available_read_bytes() const noexcept { return kAll; }
  std::size_t available_write_bytes() const noexcept { return kAll; }
  void transfer_read_bytes(std::size_t n) const noexcept { read_->fetch_add(n, std::memory_order_relaxed); }
  void transfer_write_bytes(std::size_t) const noexcept {}
  void on_timer() const noexcept {}

  std::atomic<std::uint64_t>* read_;
};
using TcpStream = beast::basic_stream<tcp, net::any_io_executor, ReadCounter>;

bool IsHttpSyntaxError(const beast::error_code& ec) {
  return ec.category() == beast::error_code(http::error::bad_method).category() && ec != http::error::end_of_stream &&
         ec != http::error::partial_message;
}

}  // namespace

class Connection;

// One I/O thread with an event loop of its own: a connection lives on one of
// them, so its handlers never need a strand and never wait for another thread.
//
// Waking a thread that sleeps in epoll costs more than a short call. So while
// a call handed to a worker moments ago is still out, and calls have lately
// been answered that soon, the thread watches for its reply (and polls its
// sockets meanwhile) instead of sleeping; a call that takes longer (the
// database) is waited for asleep, and so is every call while they take that
// long.
struct IoThread {
  using Clock = std::chrono::steady_clock;
  static constexpr auto kReplySpin = std::chrono::microseconds(200);  // after the last hand-off
  static constexpr auto kPollEvery = std::chrono::microseconds(10);   // sockets, while watching
  static constexpr int kMaxSpinCredit = 4;

  net::io_context io{1};
  std::optional<net::executor_work_guard<net::io_context::executor_type>> work;
  std::thread thread;
  // On the thread itself: calls handed to workers and not answered yet (a hint
  // for watching, nothing depends on it), when the last one was handed over,
  // and how many of the last replies came within kReplySpin of it (each one
  // that did earns a unit, up to kMaxSpinCredit; each one that did not spends
  // one): the thread watches only with credit.
  int calls_out = 0;
  Clock::time_point last_handoff;
  int spin_credit = 0;
  std::atomic<unsigned> replies{0};  // bumped by workers after they post a reply here
  // Its connections between a request's first byte and the end of its reply
  // (Connection::Mark): a short call runs here only while its own is the one.
  std::atomic<int> active{0};

  void HandedOff() {
    ++calls_out;
    last_handoff = Clock::now();
  }
  void Answered() {
    if (calls_out > 0) --calls_out;
    spin_credit = Clock::now() - last_handoff < kReplySpin ? std::min(spin_credit + 1, kMaxSpinCredit)
                                                           : std::max(spin_credit - 1, 0);
  }

  void Run() {
    calls_out = 0;
    for (;;) {
      if (calls_out > 0 && spin_credit > 0 && Clock::now() - last_handoff < kReplySpin) {
        const unsigned seen = replies.load(std::memory_order_acquire);
        const auto until = std::min(Clock::now() + kPollEvery, last_handoff + kReplySpin);
        for (int i = 1; replies.load(std::memory_order_relaxed) == seen; ++i) {
#if defined(__x86_64__) || defined(__i386__)
          __builtin_ia32_pause();
#endif
          if (i % 32 == 0 && Clock::now() >= until) break;
        }
        io.poll();
      } else {
        io.run_one();
      }
      if (io.stopped()) return;
    }
  }
};

// What a connection waits for, as the table of connections files it
// (Transport::Enter); which of them may give way to a new connection:
// Transport::Admit.
enum class Phase : unsigned char { Handshake, Idle, Reading, Busy, Writing, Closing };

// The listener, its I/O threads and the open connections.
struct Transport {
  Transport(ServerConfig config, int io_threads)
      : core(std::move(config),
             [this](std::function<void()> fn) {
               for (auto& io : ios) net::post(io->io, fn);
               return int(ios.size());
             }),
        proxies(core.Config().TrustedProxies) {
    for (int i = 0; i < io_threads; ++i) ios.push_back(std::make_unique<IoThread>());
  }

  // Connections that may give way, in the order they began to wait (oldest first).
  struct Queue {
    Connection* head = nullptr;
    Connection* tail = nullptr;
  };
  // The connections open from one caller (its caller key): [0] those that
  // wait for the client to start, [1] those that wait for it mid-request.
  struct Share {
    std::size_t open = 0;
    std::array<Queue, 2> queues;
  };
  // A connection's place in the table; guarded by conns_mu.
  struct Seat {
    struct Link {
      Connection* prev = nullptr;
      Connection* next = nullptr;
    };
    Share* share = nullptr;  // while it is counted: admitted, not yet displaced or destroyed
    int queue = -1;          // the index of its share's queues it is in; -1 none (its call is with a worker)
    Link own;                // in that queue
    Link all;                // in `waiting`, while it is in a queue
    bool reading = false;    // mid-request, reading it: its pace counts
    std::chrono::steady_clock::time_point since;  // when it was filed there
    std::uint64_t base = 0;                       // what it had read when it began to wait for its request
  };

  // Declared in this order so that connections still held by queued work or
  // handlers can unregister while the I/O contexts and the core go away.
  std::mutex conns_mu;
  std::unordered_map<Connection*, std::weak_ptr<Connection>> conns;
  // Guarded by conns_mu: connections counted, in all (also read without the
  // lock, for Crowded) and by caller, every connection that may give way in
  // the order it began to wait, and the most open since memory last went back.
  std::atomic<std::size_t> open{0};
  std::unordered_map<std::string, Share> shares;
  std::set<std::pair<std::size_t, Share*>> by_open;  // each share, by the connections it holds
  Queue waiting;
  std::size_t peak = 0;
  std::vector<std::unique_ptr<IoThread>> ios;
  detail::Core core;
  const AddressList proxies;  // ServerConfig::TrustedProxies
  LogLimiter refusals;        // the lines of connections shed or displaced, per address and bound
  // The peers ServerConfig::OnUntrustedProxy heard of since the last Start.
  std::mutex untrusted_mu;
  std::set<std::string> untrusted;
  std::atomic<bool> untrusted_full{false};

  mutable std::mutex state_mu;  // Start/Stop/Running/Port
  bool running = false;
  int port = 0;
  std::shared_ptr<ssl::context> tls;
  std::optional<tcp::acceptor> acceptor;  // on the first I/O thread
  std::size_t next_io = 0;                // the I/O thread of the next connection; on the acceptor's thread
  std::mutex threads_mu;
  std::condition_variable threads_cv;
  int threads_running = 0;

  void Accept();
  void StopLocked();
  // Counts a new connection in the table, in phase Handshake, making room
  // when the table or its caller's share is full. Who gives way is decided
  // here, and only here. A connection waits for its client to start (a
  // handshake, a keep-alive connection's next request, the end of one that
  // is closing) or for it mid-request (the rest of a request, or taking its
  // reply); one whose call is with a worker never gives way.
  // - Past its caller's share (MaxConnectionsPerAddress; `proxy`, a trusted
  //   proxy, has none): one of that caller's own, its newest
  //   waiting for its client to start, else its newest mid-request.
  // - Past MaxConnections, when the new one's caller holds some and no
  //   other holds more: one of its own the same way (a trusted proxy's
  //   oldest first).
  // - Else, of the callers holding the most, when they hold more than one
  //   and more than the new one's: the connection that has made the least
  //   progress for the longest, the one waiting longest for its client,
  //   passing over each sending its request at a normal rate
  //   (kMinRequestRate bytes a second at least since the request's first
  //   byte). So a stranger's many connections give way before a client's one.
  // - Else, every caller holding one at most (a stranger with as many
  //   addresses as places) and the new one's none: that connection whatever
  //   its caller.
  // When none can give way (false) the new one is closed as soon as it is
  // accepted, before TLS.
  // The one that gives way is `displaced`, to be closed. `crowded`: whether
  // the table is more than half full; while it is, a handshake has
  // kHandshakeTimeoutCrowded, a keep-alive connection waits
  // kIdleTimeoutCrowded for its next request, a request begun then must
  // bring its header within kCrowdedRequestTime of its first byte, and each
  // read of its body must come by then plus a second per kMinRequestRate
  // bytes of body before it, and a waiting connection holds no spare buffer.
  // Otherwise a handshake has kHandshakeTimeout, a keep-alive connection
  // waits kIdleTimeout, a whole request has kReadTimeout, and a waiting
  // connection holds kSpareBuffer at most.
  bool Admit(Connection& c, bool proxy, std::shared_ptr<Connection>& displaced, bool& crowded);
  // Files `c` under its new phase: false once it has been displaced (it is
  // to close). `crowded` as for Admit.
  bool Enter(Connection& c, Phase phase, bool* crowded = nullptr);
  void Closed(Connection& c);
  // Whether the table is more than half full; any thread.
  bool Crowded() const { return open.load(std::memory_order_relaxed) * 2 > core.Config().MaxConnections; }
  // A request from `peer` carried a proxy's header while `peer` is no trusted proxy.
  void UntrustedProxy(const std::string& peer);

 private:
  // With conns_mu held.
  void File(Connection& c, Phase phase);  // into the queues that phase waits in (none for Busy)
  void Unfile(Connection& c);
  void Uncount(Connection& c);                   // out of the queues and the counts
  void Recount(Share& share, std::size_t open);  // share.open = open, refiled in by_open
  // The connection of `share` that gives way to a new one of its own: one
  // waiting for its client to start, else one mid-request; its newest or oldest.
  enum class End : bool { Oldest, Newest };
  static Connection* OwnGivesWay(const Share& share, End end);
  // The connection that gives way when the table is full (Admit), for a new
  // one of `own`.
  Connection* Victim(const Share& own, bool proxy) const;
  void LogShed(const std::string& address, bool in_all, bool displaced);
};

struct Server::Impl : Transport {
  using Transport::Transport;
};

class Connection : public detail::Replier, public std::enable_shared_from_this<Connection> {
 public:
  // `remote` is the peer's address, `peer` what TestPeerAddress made of it
  // (else `remote`), `counted` the caller key it is counted under (Transport::Admit).
  Connection(Transport& owner, IoThread& io, tcp::socket&& socket, std::shared_ptr<ssl::context> tls,
             std::string remote, std::string peer, std::string counted)
      : owner_(owner),
        io_(io),
        tls_(std::move(tls)),
        stream_(TcpStream(ReadCounter(read_), std::move(socket)), *tls_),
        remote_(std::move(remote)),
        peer_(std::move(peer)),
        counted_(std::move(counted)) {}

  ~Connection() {
    Mark(Span::BetweenRequests);
    owner_.Closed(*this);
  }

  // Once admitted; `crowded` as Admit said.
  void Run(bool crowded) {
    net::dispatch(stream_.get_executor(), [self = shared_from_this(), crowded] { self->Handshake(crowded); });
  }

  const std::string& Counted() const { return counted_; }
  // The bytes read since the connection began (TLS records as they came); any thread.
  std::uint64_t BytesRead() const { return read_.load(std::memory_order_relaxed); }
  Transport::Seat seat;  // the transport's, under its conns_mu

  // From any thread.
  void Close() {
    net::post(stream_.get_executor(), [self = shared_from_this()] { self->DoClose(); });
  }

 private:
  void Handshake(bool crowded) {
    beast::get_lowest_layer(stream_).expires_after(crowded ? kHandshakeTimeoutCrowded : kHandshakeTimeout);
    stream_.async_handshake(ssl::stream_base::server, [self = shared_from_this()](beast::error_code ec) {
      if (ec) return self->DoClose();
      self->WaitForRequest();
    });
  }

  // Until the first byte of the next request the connection only waits
  // (Idle), for as long as Transport::Admit says.
  void WaitForRequest() {
    Mark(Span::BetweenRequests);
    bool crowded = false;
    if (closed_ || !owner_.Enter(*this, Phase::Idle, &crowded)) return DoClose();
    KeepLittle(crowded);
    if (buffer_.size() > 0) return Read();  // the client sent it already
    beast::get_lowest_layer(stream_).expires_after(crowded ? kIdleTimeoutCrowded : kIdleTimeout);
    stream_.async_read_some(buffer_.prepare(beast::read_size(buffer_, kReadChunk)),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                              if (ec) return self->DoClose();  // left, timed out or displaced
                              self->buffer_.commit(n);
                              self->Read();
                            });
  }

  void Read() {
    if (closed_ || !owner_.Enter(*this, Phase::Reading)) return DoClose();
    Mark(Span::InRequest);
    request_start_ = std::chrono::steady_clock::now();
    body_read_ = 0;
    parser_.emplace();
    parser_->header_limit(kHeaderLimit);
    parser_->body_limit(kBodyLimit);
    ReadDeadline();
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnHeader(ec); });
  }

  // The rest of the request's time, as Transport::Admit says.
  void ReadDeadline() {
    auto until = request_start_ + kReadTimeout;
    if (owner_.Crowded())
      until = std::min(
          until, request_start_ + kCrowdedRequestTime + std::chrono::milliseconds(body_read_ * 1000 / kMinRequestRate));
    beast::get_lowest_layer(stream_).expires_at(until);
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
    http::async_read_some(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t n) {
      if (ec) return self->OnReadError(ec);
      self->body_read_ += n;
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
    owner_.Enter(*this, Phase::Closing);
    SSL* ssl = stream_.native_handle();
    SSL_set_shutdown(ssl, SSL_get_shutdown(ssl) | SSL_RECEIVED_SHUTDOWN);  // ours only: done once sent
    beast::get_lowest_layer(stream_).expires_after(kShutdownTimeout);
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
    beast::get_lowest_layer(stream_).socket().shutdown(tcp::socket::shutdown_send, ignored);
    DrainSome(0, std::chrono::steady_clock::now() + kReadTimeout);
  }

  void DrainSome(std::size_t drained, std::chrono::steady_clock::time_point until) {
    buffer_.clear();
    auto& tcp_stream = beast::get_lowest_layer(stream_);
    tcp_stream.expires_at(std::min(until, std::chrono::steady_clock::now() + kShutdownTimeout));
    tcp_stream.async_read_some(buffer_.prepare(kReadChunk),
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

    detail::Request r;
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
    const auto& test_peer = owner_.core.Config().TestPeerAddress;
    std::string peer = test_peer ? test_peer(remote_) : remote_;
    const bool trusted = owner_.proxies.Contains(peer);
    r.via = !forwarded ? detail::Via::Direct : trusted ? detail::Via::TrustedProxy : detail::Via::OtherPeer;
    if (r.via == detail::Via::OtherPeer) owner_.UntrustedProxy(peer);
    r.remote_address = trusted ? Caller(req, peer) : std::move(peer);
    r.caller = r.remote_address == peer_ ? counted_ : CallerKey(r.remote_address);
    r.thread_free = io_.active.load(std::memory_order_relaxed) <= 1;

    if (!owner_.Enter(*this, Phase::Busy)) return DoClose();
    io_.HandedOff();
    owner_.core.Handle(std::move(r), shared_from_this());
  }

  // The client of a request from `peer`, which may be a trusted proxy (caller.h).
  std::string Caller(const http::request<http::string_body>& req, const std::string& peer) {
    detail::ProxyHeaders headers;
    for (auto range = req.equal_range("Forwarded"); range.first != range.second; ++range.first)
      headers.forwarded.emplace_back(range.first->value().data(), range.first->value().size());
    for (auto range = req.equal_range("X-Forwarded-For"); range.first != range.second; ++range.first)
      headers.x_forwarded_for.emplace_back(range.first->value().data(), range.first->value().size());
    return detail::CallerAddress(peer, owner_.proxies, headers);
  }

  // From a worker, or from OnRequest for a reply that needs no worker.
  void Reply(detail::Response response) override {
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

  void Send(detail::Response response) {
    if (closed_) return;
    if (!owner_.Enter(*this, Phase::Writing)) return DoClose();
    response_ = {};
    response_.version(version_);
    response_.result(unsigned(response.status));
    response_.set(http::field::content_type, "application/json");
    if (!response.pragma.empty()) response_.set(http::field::pragma, response.pragma);
    response_.keep_alive(keep_alive_);
    response_.body() = std::move(response.body);
    response_.prepare_payload();
    beast::get_lowest_layer(stream_).expires_after(kWriteTimeout);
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
    owner_.Enter(*this, Phase::Closing);
    beast::get_lowest_layer(stream_).expires_after(kShutdownTimeout);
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
    beast::get_lowest_layer(stream_).close();
  }

  Transport& owner_;
  IoThread& io_;                        // the connection's I/O thread
  std::shared_ptr<ssl::context> tls_;   // outlives the stream
  std::atomic<std::uint64_t> read_{0};  // counted by the stream's ReadCounter, read by the transport
  beast::ssl_stream<TcpStream> stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::optional<http::response<http::empty_body>> continue_;
  http::response<http::string_body> response_;
  detail::Response reply_;  // from the worker to Send
  const std::string remote_;
  const std::string peer_;                               // as TestPeerAddress gave it when accepted
  const std::string counted_;                            // the caller key it is counted under
  std::chrono::steady_clock::time_point request_start_;  // the current request's first byte
  std::uint64_t body_read_ = 0;                          // of its body, parsed
  bool keep_alive_ = false;
  bool refused_ = false;  // end with Refused() instead of a full TLS shutdown
  unsigned version_ = 11;
  bool closed_ = false;            // on the connection's I/O thread
  bool active_ = false;            // on the connection's I/O thread (Mark)
  std::atomic<bool> gone_{false};  // read by workers
};

void Transport::Accept() {
  IoThread& io = *ios[next_io];
  next_io = (next_io + 1) % ios.size();
  acceptor->async_accept(io.io, [this, &io](beast::error_code ec, tcp::socket socket) {
    if (!acceptor || !acceptor->is_open()) return;  // stopped meanwhile
    if (ec) {
      if (ec == net::error::operation_aborted) return;
      // Out of descriptors and the like: wait a little instead of spinning.
      auto timer = std::make_shared<net::steady_timer>(acceptor->get_executor(), 50ms);
      timer->async_wait([this, timer](beast::error_code) {
        if (acceptor && acceptor->is_open()) Accept();
      });
      return;
    }
    beast::error_code ignored;
    std::string remote;
    if (const auto ep = socket.remote_endpoint(ignored); !ignored) remote = ep.address().to_string();
    const auto& test_peer = core.Config().TestPeerAddress;
    std::string peer = test_peer ? test_peer(remote) : remote;
    const bool proxy = proxies.Contains(peer);
    std::string counted = CallerKey(peer);
    socket.set_option(tcp::no_delay(true), ignored);
    // What the client has not taken stays in the kernel up to kUnsentLimit:
    // past it the reply's write waits, and with it the connection's next
    // request, instead of the send buffer growing to megabytes of replies
    // (and of calls run) for a client that reads none.
    const int unsent = kUnsentLimit;
    setsockopt(socket.native_handle(), IPPROTO_TCP, TCP_NOTSENT_LOWAT, &unsent, sizeof unsent);
    auto conn = std::make_shared<Connection>(*this, io, std::move(socket), tls, std::move(remote), std::move(peer),
                                             std::move(counted));
    std::shared_ptr<Connection> displaced;
    bool crowded = false;
    const bool admitted = Admit(*conn, proxy, displaced, crowded);
    if (displaced) displaced->Close();
    if (admitted) conn->Run(crowded);  // else it closes as it goes: nothing was read, nothing is answered
    Accept();
  });
}

namespace {

using Link = Transport::Seat::Link;

void PushBack(Transport::Queue& q, Connection& c, Link Transport::Seat::*link) {
  Link& l = c.seat.*link;
  l.prev = q.tail;
  l.next = nullptr;
  (q.tail ? (q.tail->seat.*link).next : q.head) = &c;
  q.tail = &c;
}

void Remove(Transport::Queue& q, Connection& c, Link Transport::Seat::*link) {
  Link& l = c.seat.*link;
  (l.prev ? (l.prev->seat.*link).next : q.head) = l.next;
  (l.next ? (l.next->seat.*link).prev : q.tail) = l.prev;
  l = {};
}

}  // namespace

void Transport::File(Connection& c, Phase phase) {
  if (phase == Phase::Busy) return;
  const int queue = phase == Phase::Reading || phase == Phase::Writing ? 1 : 0;
  c.seat.queue = queue;
  c.seat.reading = phase == Phase::Reading;
  c.seat.since = std::chrono::steady_clock::now();
  PushBack(c.seat.share->queues[size_t(queue)], c, &Seat::own);
  PushBack(waiting, c, &Seat::all);
}

void Transport::Unfile(Connection& c) {
  if (c.seat.queue < 0) return;
  Remove(c.seat.share->queues[size_t(c.seat.queue)], c, &Seat::own);
  Remove(waiting, c, &Seat::all);
  c.seat.queue = -1;
}

void Transport::Recount(Share& share, std::size_t now_open) {
  if (share.open > 0) by_open.erase({share.open, &share});
  share.open = now_open;
  if (share.open > 0) by_open.emplace(share.open, &share);
}

void Transport::Uncount(Connection& c) {
  Unfile(c);
  Share& share = *c.seat.share;
  Recount(share, share.open - 1);
  if (share.open == 0) shares.erase(c.Counted());
  c.seat.share = nullptr;
  --open;
}

Connection* Transport::OwnGivesWay(const Share& share, End end) {
  for (const Queue& q : share.queues)
    if (Connection* c = end == End::Newest ? q.tail : q.head) return c;
  return nullptr;
}

namespace {

// Of the connections `next` walks from `first` (in the order they began to
// wait), the first that is not sending its request at a normal rate: as many
// bytes since its request began as the microseconds since then allow;
// kGiveWayLooks looked at at most.
Connection* Slowest(Connection* first, Link Transport::Seat::*link, std::chrono::steady_clock::time_point now) {
  int looks = 0;
  for (Connection* c = first; c && looks < kGiveWayLooks; c = (c->seat.*link).next, ++looks) {
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now - c->seat.since).count();
    const bool at_pace =
        c->seat.reading && (c->BytesRead() - c->seat.base) * 1'000'000 >= kMinRequestRate * std::uint64_t(micros);
    if (!at_pace) return c;
  }
  return nullptr;
}

}  // namespace

Connection* Transport::Victim(const Share& own, bool proxy) const {
  const std::size_t most = by_open.empty() ? 0 : by_open.rbegin()->first;
  if (own.open > 0 && own.open >= most) return OwnGivesWay(own, proxy ? End::Oldest : End::Newest);
  const auto now = std::chrono::steady_clock::now();
  // Of the callers holding the most, the one that made least progress for longest.
  for (auto it = by_open.rbegin(); it != by_open.rend() && it->first > std::max<std::size_t>(own.open, 1);) {
    const std::size_t held = it->first;
    Connection* slowest = nullptr;
    for (; it != by_open.rend() && it->first == held; ++it)
      for (const Queue& q : it->second->queues)
        if (Connection* c = Slowest(q.head, &Seat::own, now); c && (!slowest || c->seat.since < slowest->seat.since))
          slowest = c;
    if (slowest) return slowest;
  }
  return most <= 1 && own.open == 0 ? Slowest(waiting.head, &Seat::all, now) : nullptr;
}

bool Transport::Admit(Connection& c, bool proxy, std::shared_ptr<Connection>& displaced, bool& crowded) {
  const ServerConfig& config = core.Config();
  bool full = false;
  bool in_all = false;
  bool admitted = false;
  {
    std::lock_guard lock(conns_mu);
    Share* share = &shares[c.Counted()];
    const bool share_full = !proxy && share->open >= config.MaxConnectionsPerAddress;
    in_all = !share_full && open >= config.MaxConnections;
    full = share_full || in_all;
    Connection* victim = share_full ? OwnGivesWay(*share, End::Newest) : in_all ? Victim(*share, proxy) : nullptr;
    if (victim) {
      if (const auto it = conns.find(victim); it != conns.end()) displaced = it->second.lock();
      Uncount(*victim);
      share = &shares[c.Counted()];  // the victim's leaving may have erased it
    }
    admitted = !full || victim;
    if (admitted) {
      Recount(*share, share->open + 1);
      peak = std::max(peak, ++open);
      c.seat.share = share;
      c.seat.base = c.BytesRead();
      File(c, Phase::Handshake);
      conns.emplace(&c, c.weak_from_this());
      crowded = Crowded();
    } else if (share->open == 0) {
      shares.erase(c.Counted());
    }
  }
  if (full) LogShed(c.Counted(), in_all, admitted);
  return admitted;
}

void Transport::LogShed(const std::string& address, bool in_all, bool displaced) {
  const ServerConfig& config = core.Config();
  const std::string bound =
      in_all ? std::to_string(config.MaxConnections) + " conexiones abiertas"
             : std::to_string(config.MaxConnectionsPerAddress) + " conexiones abiertas desde una direcci\xC3\xB3n";
  const std::string line =
      (displaced ? "Conexi\xC3\xB3n cerrada para dar paso a otra desde " : "Conexi\xC3\xB3n rechazada desde ") +
      address + ": l\xC3\xADmite de " + bound;
  const std::string more = displaced ? "conexiones m\xC3\xA1s cerradas para dar paso a otras desde " + address
                                     : "conexiones m\xC3\xA1s rechazadas desde " + address;
  const std::string key = std::string(in_all ? "total" : "direccion") + (displaced ? " paso" : "");
  for (const std::string& l : refusals.Line(address, key, line, more)) core.Log(displaced ? 1 : 2, l);
}

bool Transport::Enter(Connection& c, Phase phase, bool* crowded) {
  std::lock_guard lock(conns_mu);
  if (!c.seat.share) return false;
  Unfile(c);
  // A request's pace counts what came from the moment its connection began to wait for it.
  if (phase == Phase::Idle) c.seat.base = c.BytesRead();
  File(c, phase);
  if (crowded) *crowded = Crowded();
  return true;
}

void Transport::UntrustedProxy(const std::string& peer) {
  const auto& heard = core.Config().OnUntrustedProxy;
  if (!heard || untrusted_full.load(std::memory_order_relaxed)) return;
  {
    std::lock_guard lock(untrusted_mu);
    if (untrusted.size() >= kUntrustedProxiesNamed || !untrusted.insert(peer).second) return;
    if (untrusted.size() == kUntrustedProxiesNamed) untrusted_full = true;
  }
  try {
    heard(peer);
  } catch (...) {
    // A log line that could not be written: the request goes on.
  }
}

void Transport::Closed(Connection& c) {
  std::lock_guard lock(conns_mu);
  conns.erase(&c);
  if (c.seat.share) Uncount(c);
  // After a burst the freed memory of its connections stays in malloc's
  // arenas: once they are half gone it goes back (on the core's sweeper).
  if (peak >= kGiveBackAfter && open <= peak / 2) {
    peak = open;
    core.GiveMemoryBackSoon();
  }
}

Server::Server(ServerConfig config) {
  const int io_threads = std::max(1, config.IoThreads);
  impl_ = std::make_unique<Impl>(std::move(config), io_threads);
}

Server::~Server() {
  Stop();
  impl_->core.EndAllSessions();
}

void Server::AddClassDef(const detail::ClassDef& def) {
  std::lock_guard lock(impl_->state_mu);
  if (impl_->running) throw Exception("Server classes are added before the server starts");
  impl_->core.AddClass(def);
}

void Server::Start(int port) {
  Impl& m = *impl_;
  std::lock_guard lock(m.state_mu);
  if (m.running) throw Exception("The REST server is already running");
  detail::KeepFreedMemory();
  auto tls = MakeTlsContext(m.core.Config());

  for (auto& t : m.ios) t->io.restart();
  tcp::acceptor acceptor(m.ios[0]->io);
  const std::string& address = m.core.Config().ListenAddress;
  const auto failed = [&](const boost::system::error_code& ec) {
    return "Could not listen on port " + std::to_string(port) + (address.empty() ? "" : " of " + address) + ": " +
           ec.message();
  };
  boost::system::error_code unread;
  const net::ip::address local =
      address.empty() ? net::ip::address(net::ip::address_v4::any()) : net::ip::make_address(address, unread);
  if (unread) throw ListenAddressError(failed(unread));
  try {
    tcp::endpoint endpoint(local, static_cast<unsigned short>(port));
    acceptor.open(endpoint.protocol());
    acceptor.set_option(net::socket_base::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen(net::socket_base::max_listen_connections);
  } catch (const boost::system::system_error& e) {
    if (e.code() == boost::system::errc::address_not_available) throw ListenAddressError(failed(e.code()));
    throw Exception(failed(e.code()));
  }
  m.port = acceptor.local_endpoint().port();
  {
    std::lock_guard ulock(m.untrusted_mu);
    m.untrusted.clear();
    m.untrusted_full = false;
  }
  m.tls = std::move(tls);
  m.acceptor.emplace(std::move(acceptor));
  m.next_io = 0;
  m.Accept();
  m.threads_running = int(m.ios.size());
  for (auto& t : m.ios) {
    t->work.emplace(t->io.get_executor());
    t->thread = std::thread([&m, &t = *t] {
      t.Run();
      std::lock_guard tlock(m.threads_mu);
      --m.threads_running;
      m.threads_cv.notify_all();
    });
  }
  m.running = true;
}

void Server::Stop() {
  std::lock_guard lock(impl_->state_mu);
  impl_->StopLocked();
}

void Transport::StopLocked() {
  if (!running) return;
  // On the acceptor's thread: once it is closed no connection can join the list.
  // The I/O threads keep their work guards until every connection has its close
  // queued: a thread whose connections all wait for workers has no other work.
  std::promise<void> told;
  net::post(acceptor->get_executor(), [this, &told] {
    beast::error_code ignored;
    acceptor->close(ignored);
    std::vector<std::shared_ptr<Connection>> open;  // released outside the lock: ~Connection takes it
    {
      std::lock_guard lock(conns_mu);
      for (auto& [ptr, weak] : conns)
        if (auto c = weak.lock()) open.push_back(std::move(c));
    }
    for (auto& c : open) c->Close();
    told.set_value();
  });
  told.get_future().wait();
  for (auto& t : ios) t->work.reset();
  {
    // Closed connections finish their pending operations and the threads run out of work.
    std::unique_lock tlock(threads_mu);
    if (!threads_cv.wait_for(tlock, 3s, [this] { return threads_running == 0; }))
      for (auto& t : ios) t->io.stop();
  }
  for (auto& t : ios) t->thread.join();
  acceptor.reset();
  tls.reset();  // connections still held by queued calls keep their own reference
  running = false;
  port = 0;
}

bool Server::Running() const {
  std::lock_guard lock(impl_->state_mu);
  return impl_->running;
}

int Server::Port() const {
  std::lock_guard lock(impl_->state_mu);
  return impl_->port;
}

void Server::EndAllSessions() { impl_->core.EndAllSessions(); }

}  // namespace rest
