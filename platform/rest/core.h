#pragma once
// Internal to the REST transport: everything between an HTTP request and its
// reply that does not touch sockets: routing, sessions, the worker pool.
// The HTTPS side (server.cpp) only parses requests and writes replies.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/rest/server.h"

namespace rest::detail {

// Makes `s` the thread's CurrentSession() for the scope's life.
class CurrentSessionScope {
 public:
  explicit CurrentSessionScope(Session* s);
  ~CurrentSessionScope();
  CurrentSessionScope(const CurrentSessionScope&) = delete;
  CurrentSessionScope& operator=(const CurrentSessionScope&) = delete;

 private:
  Session* previous_;
};

// A fixed set of threads running tasks. Tasks of one lane run one at a time,
// in the order they were queued; different lanes run in parallel.
class WorkerPool {
 public:
  struct Lane;
  static std::shared_ptr<Lane> NewLane();

  WorkerPool(int threads, int max_waiting);
  ~WorkerPool();  // runs what is queued, then joins
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues `task` behind the earlier tasks of `lane`. A counted task is refused
  // (false) when `max_waiting` counted tasks already wait for a worker (beyond
  // those that idle workers are about to take).
  bool Submit(const std::shared_ptr<Lane>& lane, std::function<void()> task, bool counted);

 private:
  void Work();

  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::shared_ptr<Lane>> ready_;  // lanes with a task to start
  int waiting_ = 0;  // counted tasks queued, not started
  int idle_ = 0;     // workers not running a task
  const int max_waiting_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

struct Request {
  std::string verb;    // "GET", "POST", ...
  std::string target;  // as sent: path and query
  std::string pragma;  // every Pragma header, joined with ","
  std::string authorization;
  std::string body;
  std::string remote_address;
};

struct Response {
  int status = 200;
  std::string body;    // JSON
  std::string pragma;  // empty: no Pragma header
};

class Core {
 public:
  explicit Core(ServerConfig config);
  ~Core();  // ends every session and waits for queued work
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  void AddClass(const ClassDef& def);
  const ServerConfig& Config() const { return config_; }

  // Answers one request: `done` is called exactly once, on this thread or on a
  // worker. A queued call whose client has gone (`gone` true) is not run.
  void Handle(Request request, std::function<void(Response)> done, std::function<bool()> gone);

  void EndAllSessions();
  void Log(int level, const std::string& text) const;

 private:
  struct SessionRec;
  // The sessions with no call in flight, least recently used first: the next
  // to expire or to give way to a new session is always at the head.
  struct IdleList {
    SessionRec* head = nullptr;
    SessionRec* tail = nullptr;
    void PushBack(SessionRec& rec);
    void Remove(SessionRec& rec);
  };

  std::shared_ptr<SessionRec> Resolve(const Request& request, bool for_call);
  void Finish(SessionRec& rec);
  // Takes the session out of sessions_ and idle_ (sessions_mu_ held).
  std::shared_ptr<SessionRec> Detach(SessionRec& rec);
  void EndSession(const std::shared_ptr<SessionRec>& rec, std::function<void()> then);
  void RunEnd(SessionRec& rec);
  Response RunCall(SessionRec& rec, const ClassDef& cls, const MethodFn& fn, std::vector<std::string> params,
                   const std::string& body);
  std::string PragmaFor(const SessionRec& rec) const;
  void Sweep();

  const ServerConfig config_;
  std::string prefix_;  // "/cloud/service/"
  std::unordered_map<std::string, std::unique_ptr<ClassDef>> classes_;

  mutable std::mutex sessions_mu_;
  // Keyed by a view of the session's own id: the entry goes before the session.
  std::unordered_map<std::string_view, std::shared_ptr<SessionRec>> sessions_;
  IdleList idle_;
  std::chrono::steady_clock::time_point limit_logged_{};  // last "limit reached" line

  WorkerPool pool_;

  std::mutex sweep_mu_;
  std::condition_variable sweep_cv_;
  bool sweep_stop_ = false;
  std::thread sweeper_;  // last: starts when everything above exists
};

// Session id named by a Pragma value ("dssession=<id>,dssessionexpires=<ms>"); "" when none.
std::string SessionIdFromPragma(std::string_view pragma);
// User name of "Basic <base64 of user:password>"; "" for anything else.
std::string UserFromAuthorization(std::string_view authorization);

}  // namespace rest::detail
