#pragma once
// Internal to the REST transport: everything between an HTTP request and its
// reply that does not touch sockets: routing, sessions, calls parked for a
// turn and the sweeper.
//
//   Core core(config, post_to_io_threads, [&] { return table.Crowded(); });
//   core.AddClass(def);                        // before the first request
//   core.Handle(std::move(request), replier);  // per request: one Reply follows
//
// Ownership and lifetime: the transport owns the core; the core owns its
// sessions, the worker pool (workers.h) and the sweeper, which gives memory
// back (giveback.h). Its end gives up the parked calls, ends every session
// and waits for queued work. Threads: Handle from the I/O threads, the calls
// on workers, the sweeper its own; the HTTPS side (connection.cpp) only
// parses requests and writes replies.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/rest/giveback.h"
#include "platform/rest/server.h"
#include "platform/rest/workers.h"

class TurnTicket;

namespace rest::detail {

// How a request came: with no proxy's header (Forwarded, X-Forwarded-For,
// X-Real-IP), or with one from a trusted proxy (ServerConfig::TrustedProxies),
// whose word on the client was taken, or from any other peer, whose was not.
enum class Via : unsigned char { Direct, TrustedProxy, OtherPeer };

// Makes `s` the thread's CurrentSession() for the scope's life, and the
// request's peer address, Authorization header and how it came what
// CurrentPeerAddress(), CurrentBasicCredentials(), CurrentRequestForwarded()
// and CurrentRequestForwardedUntrusted() read (none outside a request). The
// texts must outlive the scope.
class CurrentSessionScope {
 public:
  explicit CurrentSessionScope(Session* s, const std::string* peer_address = nullptr,
                               const std::string* authorization = nullptr, Via via = Via::Direct);
  ~CurrentSessionScope();
  CurrentSessionScope(const CurrentSessionScope&) = delete;
  CurrentSessionScope& operator=(const CurrentSessionScope&) = delete;

  struct Current {
    Session* session = nullptr;
    const std::string* peer_address = nullptr;
    const std::string* authorization = nullptr;
    Via via = Via::Direct;
  };

 private:
  Current previous_;
};

struct Request {
  std::string verb;    // "GET", "POST", ...
  std::string target;  // as sent: path and query
  std::string pragma;  // every Pragma header, joined with ","
  std::string authorization;
  std::string body;
  // The client: the peer, or the client a trusted proxy names (caller.h).
  std::string remote_address;
  // Who passed the client on: the trusted proxy that named it (caller.h
  // CallerOf); "" for the peer's own request.
  std::string proxy;
  // Who the client is for the bounds per caller: the caller key of
  // remote_address (IpAddress::CallerKey).
  std::string caller;
  Via via = Via::Direct;
  // No other connection of the thread that read it is between a request's
  // first byte and the end of its reply: a short call may run there.
  bool thread_free = false;
};

struct Response {
  int status = 200;
  std::string body;    // JSON
  std::string pragma;  // empty: no Pragma header
};

// Where the reply to one request goes: the connection it came on.
class Replier {
 public:
  virtual ~Replier() = default;
  // Called once per request, on the thread that handles it or on a worker.
  virtual void Reply(Response response) = 0;
  // True once the client has gone; from any thread.
  virtual bool Gone() const = 0;
  // The call runs on a worker now (each run of it); on that worker.
  virtual void Running() {}
  // The call is parked for a turn (platform/turn.h): while it is, the
  // connection may end it with `give_up` (it is then answered 503), once at
  // most. On the worker that parked it, before the turn can come.
  virtual void Parked(std::function<void()> give_up) { (void)give_up; }
};

class Core {
 public:
  // The caller's own threads that allocate (the I/O threads), for the give-back.
  using PostToEach = MemoryGiveBack::PostToEach;
  // `crowded`: whether the transport is crowded now (a call that would park
  // is answered at once instead, platform/turn.h); any thread.
  explicit Core(ServerConfig config, PostToEach other_threads = {}, std::function<bool()> crowded = {});
  ~Core();  // ends every session and waits for queued work
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  void AddClass(const ClassDef& def);
  const ServerConfig& Config() const { return config_; }

  // Answers one request: `replier` gets exactly one Reply, on this thread or on
  // a worker. A queued call whose client has gone is not run.
  void Handle(Request request, std::shared_ptr<Replier> replier);

  void EndAllSessions();
  void Log(int level, const std::string& text) const;
  // Asks for the free memory of malloc's arenas to go back to the system
  // (giveback.h) on the sweeper's next turn (a second apart at most), never
  // on the caller's thread. Any thread.
  void GiveMemoryBackSoon() { give_back_.Soon(); }

 private:
  struct SessionRec;
  // Sessions with no call in flight, least recently used first: the next to
  // expire (or to give way to a new session) is always at the head. A session
  // is in one list at most.
  struct IdleList {
    SessionRec* head = nullptr;
    SessionRec* tail = nullptr;
    void PushBack(SessionRec& rec);
  };
  // Into the idle list its session belongs to, or out of the one it is in.
  void MarkIdle(SessionRec& rec);
  static void Unidle(SessionRec& rec);

  // What a request's path names: the class and method, or the error that
  // answers it (status and text), and the method's parameters from the path.
  struct Route {
    const ClassDef* cls = nullptr;
    const MethodFn* fn = nullptr;  // null: the request is answered with `status` and `error`
    bool short_call = false;       // ServerClass::ShortMethod
    bool checking = false;         // ServerClass::CheckingMethod
    int status = 404;
    std::string error;
    std::vector<std::string> params;
  };
  // None when the path is outside the server's contexts (404 "Not found", no session).
  std::optional<Route> RouteOf(const Request& request) const;
  // The request's session; null once `replier` has its reply (a route's error,
  // or a session that could not be made).
  std::shared_ptr<SessionRec> SessionOf(const Request& request, const Route& route, Replier& replier);
  // Runs the routed call here (a short one whose session is free) or queues
  // it on its session's lane; 503 when no waiting place is left.
  void Dispatch(std::shared_ptr<SessionRec> rec, Route route, Request request, std::shared_ptr<Replier> replier);
  std::shared_ptr<SessionRec> Resolve(const Request& request, bool for_call);
  void Finish(SessionRec& rec);
  // Takes the session out of sessions_, its idle list and its user's list (sessions_mu_ held).
  std::shared_ptr<SessionRec> Detach(SessionRec& rec);
  // Files a session that has logged in under its user, and takes out of
  // sessions_ those of that user past MaxSessionsPerUser into `ending`
  // (sessions_mu_ held).
  void FileLogIn(SessionRec& rec, std::vector<std::shared_ptr<SessionRec>>& ending);
  void Unfile(SessionRec& rec);
  void EndSession(const std::shared_ptr<SessionRec>& rec, std::function<void()> then);
  void RunEnd(SessionRec& rec);
  // A call handed to a worker, held whole so that it can run again from its
  // start (a call parked for a turn, platform/turn.h).
  struct QueuedCall;
  class CallRun;
  std::unique_ptr<WorkerPool::Task> CallTask(std::shared_ptr<QueuedCall> call);
  // One run on a worker: the reply, or none while the call is parked.
  std::optional<Response> RunQueued(const std::shared_ptr<QueuedCall>& call);
  // Keeps a parked call until its turn comes (false: the server is ending).
  bool Park(const std::shared_ptr<QueuedCall>& call, std::shared_ptr<TurnTicket> ticket);
  void Resume(QueuedCall* key);
  // Its connection gave the parked call up: its place goes, the call ends 503.
  void GiveUp(QueuedCall* key);
  // At the end: every parked call gives up its place and gets 503.
  void CancelParked();
  Response RunCall(SessionRec& rec, const ClassDef& cls, const MethodFn& fn, std::vector<std::string> params,
                   const std::string& body, const std::string& peer_address, const std::string& proxy,
                   const std::string& authorization, Via via);
  void EndCall(SessionRec& rec);
  // A short call on the thread that read it (ServerClass::ShortMethod): its
  // reply, or none when it must go to a worker (the lane is then still taken).
  std::optional<Response> RunHere(SessionRec& rec, const ClassDef& cls, const MethodFn& fn,
                                  const std::vector<std::string>& params, const Request& request);
  std::string PragmaFor(const SessionRec& rec) const;
  // The reply to an accepted call that gets no room to run (no waiting place
  // for a worker, or the server's end while it is parked): the call is
  // finished for its session, and the reply is 503 "Server too busy".
  Response TooBusy(SessionRec& rec);
  void Sweep();

  const ServerConfig config_;
  const std::function<bool()> crowded_;
  std::string prefix_;  // "/cloud/service/"
  std::unordered_map<std::string, std::unique_ptr<ClassDef>> classes_;

  mutable std::mutex sessions_mu_;
  // Keyed by a view of the session's own id: the entry goes before the session.
  std::unordered_map<std::string_view, std::shared_ptr<SessionRec>> sessions_;
  // Sessions never logged in give way to new ones past MaxSessions; those
  // logged in (Session::LoggedIn) end only by their own idle time.
  IdleList idle_;
  IdleList logged_in_idle_;
  // The logged-in sessions of each user (Session::LoggedInUser).
  std::unordered_map<std::string, std::vector<SessionRec*>> by_user_;
  std::chrono::steady_clock::time_point limit_logged_{};  // last "limit reached" line

  // Calls parked for a turn (each holds its ticket, QueuedCall::ticket);
  // before the pool, whose last tasks may still park one (refused once
  // `parked_closed_`).
  std::mutex parked_mu_;
  std::unordered_map<QueuedCall*, std::shared_ptr<QueuedCall>> parked_;
  bool parked_closed_ = false;

  // Before the pool: a connection that a queued task still holds may ask
  // while the pool runs its last tasks.
  MemoryGiveBack give_back_;
  WorkerPool pool_;

  std::mutex sweep_mu_;
  std::condition_variable sweep_cv_;
  bool sweep_stop_ = false;
  std::thread sweeper_;  // last: starts when everything above exists
};

// Session id named by a Pragma value ("dssession=<id>,dssessionexpires=<ms>"); "" when none.
std::string SessionIdFromPragma(std::string_view pragma);
// User and password of "Basic <base64 of user:password>" (no ":": all user);
// not present and empty for anything else.
BasicCredentials CredentialsFromAuthorization(std::string_view authorization);
// User name of "Basic <base64 of user:password>"; "" for anything else.
std::string UserFromAuthorization(std::string_view authorization);

}  // namespace rest::detail
