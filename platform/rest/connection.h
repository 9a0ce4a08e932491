#pragma once
// Internal to the REST transport: the HTTPS connections. A socket the
// listener accepted goes to Serve, which counts it in the table of
// connections (connections.h) and, once admitted, runs it on its I/O thread:
// TLS, HTTP/1.1 parsing with size limits, keep-alive; each parsed request
// goes to the core (core.h), and its reply comes back here.
//
//   IoThread io;                              // one per thread of the transport
//   Served served{core, table, proxies, on_untrusted_proxy};
//   Serve(served, io, std::move(socket), tls);
//
// Ownership and lifetime: a connection owns itself (its handlers, and a call
// queued or running for it, hold it); `served` and the I/O threads outlive
// every connection. Threads: a connection's handlers run on its I/O thread;
// a worker replies through Replier, and the table may close it (GiveWay)
// from any thread.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

class AddressList;

namespace rest::detail {

class Core;
class ConnectionTable;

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

  boost::asio::io_context io{1};
  std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work;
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

// What every connection of a transport shares.
struct Served {
  Core& core;
  ConnectionTable& table;
  const AddressList& proxies;  // ServerConfig::TrustedProxies
  // A request from `peer` carried a proxy's header while `peer` is no trusted proxy.
  std::function<void(const std::string& peer)> untrusted_proxy;
};

// Takes a socket just accepted on `io`'s thread: counts it in the table (the
// connection that gives way to it is closed), and runs it when admitted;
// else it is closed unread, before TLS.
void Serve(Served& served, IoThread& io, boost::asio::ip::tcp::socket socket,
           std::shared_ptr<boost::asio::ssl::context> tls);

}  // namespace rest::detail
