#pragma once
// Internal to the REST transport: everything between an HTTP request and its
// reply that does not touch sockets: routing, sessions, the worker pool.
// The HTTPS side (server.cpp) only parses requests and writes replies.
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
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/rest/server.h"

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

// A fixed set of threads running tasks. Tasks of one lane run one at a time,
// in the order they were queued; different lanes run in parallel.
// A queued task costs one allocation (the task itself). Waking a sleeping
// worker costs more than a short call, so a worker that has just finished a
// task watches the queue for up to 200 us before it sleeps (two at most at a
// time), and a sleeper is woken only when no idle worker is already on its
// way to the queue.
//
// Counted tasks (the calls of clients) wait in `max_waiting` places at most,
// shared by their callers (a caller key each): when every place is taken, a
// caller's new task takes the place of the newest task of the caller holding
// the most, when that one holds at least two more than the new one's caller,
// and the task that loses its place is refused (Task::Refused); else the
// new one is refused. So no caller keeps more than its share while others
// wait, and a caller holding few gets a place before one holding many.
class WorkerPool {
 public:
  class Task;

 private:
  // The waiting places of one caller's counted tasks: its tasks, oldest first.
  struct Share {
    const std::string* key = nullptr;  // its own, in shares_
    int waiting = 0;
    Task* head = nullptr;
    Task* tail = nullptr;
  };

 public:
  struct Lane;
  static std::shared_ptr<Lane> NewLane();

  // Something to run; the pool owns it from a successful Submit until it has
  // run. Run goes on the task's lane; Then after the worker has given the lane
  // back (the lane's next task may be running already): a reply sent there
  // may set off the client's next call at once, and that call finds the lane
  // free.
  class Task {
   public:
    virtual ~Task() = default;
    virtual void Run() = 0;
    virtual void Then() {}
    // Instead of Run and Then, when another caller's task took its waiting
    // place: on the thread that submitted that one, outside the pool's lock.
    virtual void Refused() {}

   private:
    friend class WorkerPool;
    // All guarded by the pool's mutex.
    Lane* lane_ = nullptr;  // while queued
    Task* prev_ = nullptr;  // in the lane's queue
    Task* next_ = nullptr;
    Share* share_ = nullptr;  // while it is counted and waits
    Task* share_prev_ = nullptr;
    Task* share_next_ = nullptr;
    bool counted_ = false;
  };
  template <class F>
  static std::unique_ptr<Task> MakeTask(F&& f) {
    struct Fn final : Task {
      explicit Fn(F&& f) : f_(std::forward<F>(f)) {}
      void Run() override { f_(); }
      std::remove_cvref_t<F> f_;
    };
    return std::make_unique<Fn>(std::forward<F>(f));
  }
  // A task whose `run` gives a value that `then` takes, off the lane.
  template <class F, class G>
  static std::unique_ptr<Task> MakeTask(F&& run, G&& then) {
    using Result = std::invoke_result_t<std::remove_cvref_t<F>&>;
    struct Fn final : Task {
      Fn(F&& run, G&& then) : run_(std::forward<F>(run)), then_(std::forward<G>(then)) {}
      void Run() override { result_.emplace(run_()); }
      void Then() override {
        if (result_) then_(std::move(*result_));
      }
      std::remove_cvref_t<F> run_;
      std::remove_cvref_t<G> then_;
      std::optional<Result> result_;
    };
    return std::make_unique<Fn>(std::forward<F>(run), std::forward<G>(then));
  }

  WorkerPool(int threads, int max_waiting);
  ~WorkerPool();  // runs what is queued, then joins
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues `task` behind the earlier tasks of `lane` and takes it. A counted
  // task of `caller` needs one of the `max_waiting` waiting places (beyond
  // the tasks that idle workers are about to take), as the class says:
  // refused, it is left to the caller (false).
  bool Submit(const std::shared_ptr<Lane>& lane, std::unique_ptr<Task>& task, bool counted,
              const std::string& caller = {});
  template <class F>
  bool Submit(const std::shared_ptr<Lane>& lane, F&& f, bool counted) {
    auto task = MakeTask(std::forward<F>(f));
    return Submit(lane, task, counted);
  }

  // Takes `lane` for the caller's thread, as a worker takes it for a task:
  // false when a task of it is queued or running. While it is taken, tasks
  // submitted to it wait in it; Release gives it back (they go on), and
  // ReleaseWith too, queueing `first` before them as a counted task of
  // `caller`: refused as Submit refuses one (false, `first` left to the caller).
  bool Claim(const std::shared_ptr<Lane>& lane);
  void Release(const std::shared_ptr<Lane>& lane);
  bool ReleaseWith(const std::shared_ptr<Lane>& lane, std::unique_ptr<Task>& first, const std::string& caller = {});

  // Runs `fn` once on every worker, each when it next finds nothing to run
  // (an idle one at once); a later call before a worker got to it replaces it.
  // `fn` must not throw. Returns the number of workers.
  int OnEachWorker(std::function<void()> fn);

 private:
  void Work();
  void WakeIfNeeded();     // with mu_ held
  void Ready(Lane& lane);  // with mu_ held: at the tail of the ready list
  // With mu_ held: a waiting place for `task`, a counted task of `caller`,
  // taken from another caller's task (`displaced`, out of its lane and to be
  // refused) when none is free; false when it gets none.
  bool TakePlace(Task& task, const std::string& caller, Task*& displaced);
  void LeavePlace(Task& task);          // with mu_ held: the place of a counted task goes back
  static void Unqueue(Task& task);      // with mu_ held: out of its lane's queue
  static void Refuse(Task* displaced);  // without mu_
  // Without mu_, for kSpin at most: true when a lane became ready meanwhile.
  bool SpinWhileEmpty();

  // About the time a busy client needs to send its next call on a kept-alive
  // connection: a worker that has just finished watches the queue this long,
  // while work keeps arriving that soon (see Work).
  static constexpr std::chrono::microseconds kSpin{200};
  static constexpr int kMaxSpinCredit = 4;

  std::mutex mu_;
  std::condition_variable cv_;
  // Lanes with a task to start, linked through Lane::next_ready; each holds a
  // reference to itself while it is active.
  Lane* ready_head_ = nullptr;
  Lane* ready_tail_ = nullptr;
  std::atomic<int> ready_{0};                      // lanes in that list; written under mu_, read by the spinner
  static constexpr int kMaxSpinning = 2;           // about one per I/O thread that hands calls over
  int spinning_ = 0;                               // workers that watch ready_ instead of sleeping
  int waiting_ = 0;                                // counted tasks queued, not started
  std::unordered_map<std::string, Share> shares_;  // of the callers whose counted tasks wait
  int idle_ = 0;                                   // workers not running a task
  int sleeping_ = 0;                               // workers waiting on cv_
  int woken_ = 0;                                  // notified and not yet back at the queue
  const int max_waiting_;
  bool stopping_ = false;
  std::function<void()> each_;  // OnEachWorker's, for workers whose `seen` is behind each_round_
  unsigned each_round_ = 0;
  std::vector<std::thread> threads_;
};

struct Request {
  std::string verb;    // "GET", "POST", ...
  std::string target;  // as sent: path and query
  std::string pragma;  // every Pragma header, joined with ","
  std::string authorization;
  std::string body;
  // The client: the peer, or the client a trusted proxy names (caller.h).
  std::string remote_address;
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
};

class Core {
 public:
  // Queues a function on each of the caller's own threads that allocate
  // (the I/O threads) and says how many it queued.
  using PostToEach = std::function<int(std::function<void()>)>;
  explicit Core(ServerConfig config, PostToEach other_threads = {});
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
  // (wire::GiveBackFreedMemory, and each worker's and other thread's arena
  // top, wire::GiveBackOwnArenaTop) on the sweeper's next turn (a second
  // apart at most), never on the caller's thread. Any thread.
  void GiveMemoryBackSoon() { give_back_.store(true, std::memory_order_relaxed); }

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
  // A call handed to a worker, kept whole so that it can run again from its
  // start (a call parked for a turn, platform/turn.h).
  struct QueuedCall;
  class CallRun;
  std::unique_ptr<WorkerPool::Task> CallTask(std::shared_ptr<QueuedCall> call);
  // One run on a worker: the reply, or none while the call is parked.
  std::optional<Response> RunQueued(const std::shared_ptr<QueuedCall>& call);
  // Keeps a parked call until its turn comes (false: the server is ending).
  bool Park(const std::shared_ptr<QueuedCall>& call, std::shared_ptr<TurnTicket> ticket);
  void Resume(QueuedCall* key);
  // At the end: every parked call gives up its place and gets 503.
  void CancelParked();
  Response RunCall(SessionRec& rec, const ClassDef& cls, const MethodFn& fn, std::vector<std::string> params,
                   const std::string& body, const std::string& peer_address, const std::string& authorization, Via via);
  void EndCall(SessionRec& rec);
  // A short call on the thread that read it (ServerClass::ShortMethod): its
  // reply, or none when it must go to a worker (the lane is then still taken).
  std::optional<Response> RunHere(SessionRec& rec, const ClassDef& cls, const MethodFn& fn,
                                  const std::vector<std::string>& params, const Request& request);
  std::string PragmaFor(const SessionRec& rec) const;
  void Sweep();
  void GiveMemoryBack();  // on the sweeper

  const ServerConfig config_;
  const PostToEach other_threads_;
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

  // Calls parked for a turn, each with its ticket; before the pool, whose
  // last tasks may still park one (refused once `parked_closed_`).
  struct Parked {
    std::shared_ptr<QueuedCall> call;
    std::shared_ptr<TurnTicket> ticket;
  };
  std::mutex parked_mu_;
  std::unordered_map<QueuedCall*, Parked> parked_;
  bool parked_closed_ = false;

  // Before the pool: a connection that a queued task still holds may ask
  // while the pool runs its last tasks.
  std::atomic<bool> give_back_{false};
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
