// The HTTPS side of the REST server: the listener, its I/O threads and the
// server's start and stop. A connection's life is in connection.cpp, which
// of them gives way in connections.cpp, everything after a parsed request in
// core.cpp.
#include "platform/rest/server.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>

#include "platform/addresslist.h"
#include "platform/errors.h"
#include "platform/rest/connection.h"
#include "platform/rest/connections.h"
#include "platform/rest/core.h"
#include "platform/rest/giveback.h"

namespace rest {

namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;
using namespace std::chrono_literals;
using detail::IoThread;

namespace {

// The peers whose proxy headers were not read that ServerConfig::OnUntrustedProxy
// hears of, per Start.
constexpr std::size_t kUntrustedProxiesNamed = 16;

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

}  // namespace

// The listener, its I/O threads and the open connections.
struct Transport {
  Transport(ServerConfig config, int io_threads)
      : table(
            {config.MaxConnections, config.MaxConnectionsPerAddress},
            [this](int level, const std::string& text) { core.Log(level, text); },
            [this] { core.GiveMemoryBackSoon(); }),
        core(
            std::move(config),
            [this](std::function<void()> fn) {
              for (auto& io : ios) net::post(io->io, fn);
              return int(ios.size());
            },
            [this] { return table.Crowded(); }),
        proxies(core.Config().TrustedProxies),
        served{core, table, proxies, [this](const std::string& peer) { UntrustedProxy(peer); }} {
    for (int i = 0; i < io_threads; ++i) ios.push_back(std::make_unique<IoThread>());
  }

  // Declared in this order so that connections still held by queued work or
  // handlers can unregister while the I/O contexts and the core go away.
  detail::ConnectionTable table;
  std::vector<std::unique_ptr<IoThread>> ios;
  detail::Core core;
  const AddressList proxies;  // ServerConfig::TrustedProxies
  detail::Served served;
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
  // A request from `peer` carried a proxy's header while `peer` is no trusted proxy.
  void UntrustedProxy(const std::string& peer);
};

struct Server::Impl : Transport {
  using Transport::Transport;
};

void Transport::Accept() {
  IoThread& io = *ios[next_io];
  next_io = (next_io + 1) % ios.size();
  acceptor->async_accept(io.io, [this, &io](boost::system::error_code ec, tcp::socket socket) {
    if (!acceptor || !acceptor->is_open()) return;  // stopped meanwhile
    if (ec) {
      if (ec == net::error::operation_aborted) return;
      // Out of descriptors and the like: wait a little instead of spinning.
      auto timer = std::make_shared<net::steady_timer>(acceptor->get_executor(), 50ms);
      timer->async_wait([this, timer](boost::system::error_code) {
        if (acceptor && acceptor->is_open()) Accept();
      });
      return;
    }
    detail::Serve(served, io, std::move(socket), tls);
    Accept();
  });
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
    boost::system::error_code ignored;
    acceptor->close(ignored);
    for (auto& c : table.All()) c->GiveWay();  // each released outside the table's lock: its end takes it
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
