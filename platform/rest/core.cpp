#include "platform/rest/core.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <latch>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include "platform/errors.h"
#include "platform/nowait.h"
#include "platform/rest/caller.h"
#include "platform/rest/wire.h"
#include "platform/turn.h"

namespace rest::detail {

using Clock = std::chrono::steady_clock;

void ClassDef::Add(const std::string& method, MethodFn fn) {
  if (!methods.emplace(method, std::move(fn)).second)
    throw Exception("Method registered twice: " + name + "." + method);
}

// ------------------------------------------------------------------ helpers

namespace {

const char* const kServerErrorPrefix = "Error del servidor: ";
// The line that says the session bound was reached is written at most this often.
constexpr std::chrono::minutes kLimitLogInterval{1};

std::string TrimSlashes(std::string s) {
  while (!s.empty() && s.front() == '/') s.erase(s.begin());
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

// 128 bits from the CSPRNG, as 32 hex digits.
std::string NewSessionId() {
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw Exception("No random bytes for a session id");
  static const char kHex[] = "0123456789ABCDEF";
  std::string id;
  id.reserve(32);
  for (unsigned char b : bytes) {
    id.push_back(kHex[b >> 4]);
    id.push_back(kHex[b & 15]);
  }
  return id;
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

std::string SafeMessage(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& x) {
    return x.what();
  } catch (...) {
    return "Unknown exception";
  }
}

}  // namespace

std::string SessionIdFromPragma(std::string_view pragma) {
  while (!pragma.empty()) {
    size_t comma = pragma.find(',');
    std::string_view item = Trim(pragma.substr(0, comma));
    pragma = comma == std::string_view::npos ? std::string_view() : pragma.substr(comma + 1);
    if (StartsWithNoCase(item, "dssession=")) return std::string(Trim(item.substr(10)));
  }
  return {};
}

BasicCredentials CredentialsFromAuthorization(std::string_view authorization) {
  BasicCredentials credentials;
  std::string_view a = Trim(authorization);
  if (!StartsWithNoCase(a, "basic ")) return credentials;
  a = Trim(a.substr(6));
  std::string decoded;
  decoded.reserve(a.size());  // no reallocation leaves copies of the password behind
  unsigned buffer = 0;
  int bits = 0;
  for (char c : a) {
    if (c == '=') break;
    int v = Base64Value(c);
    if (v < 0) {
      OPENSSL_cleanse(decoded.data(), decoded.size());
      return credentials;
    }
    buffer = (buffer << 6) | unsigned(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      decoded.push_back(char((buffer >> bits) & 0xFF));
    }
  }
  const size_t colon = decoded.find(':');
  credentials.user = decoded.substr(0, colon);
  if (colon != std::string::npos) {
    credentials.password.reserve(decoded.size() - colon - 1);
    credentials.password.assign(decoded, colon + 1);
  }
  credentials.present = true;
  OPENSSL_cleanse(decoded.data(), decoded.size());
  return credentials;
}

std::string UserFromAuthorization(std::string_view authorization) {
  return CredentialsFromAuthorization(authorization).user;  // the password goes no further
}

// --------------------------------------------------------------------- Core

struct Core::SessionRec {
  SessionRec(std::string id, std::string user, std::string address)
      : session(std::move(id), std::move(user), std::move(address)), lane(WorkerPool::NewLane()) {}

  Session session;
  std::shared_ptr<WorkerPool::Lane> lane;
  // Guarded by sessions_mu_.
  Clock::time_point last_used;
  int in_flight = 0;            // accepted calls not finished yet
  bool live = true;             // in sessions_
  IdleList* idle_in = nullptr;  // the idle list it is in (live and no call in flight)
  bool filed = false;           // in by_user_, under `user`
  unsigned filed_log_ins = 0;   // the session's LogIns() when it was filed
  std::string user;
  SessionRec* idle_prev = nullptr;
  SessionRec* idle_next = nullptr;
  // Its short calls wait wherever they run (WaitRefused::always: its
  // database is through a server): they go to a worker without a try here.
  // Set by a task of the lane, read before the lane is taken.
  std::atomic<bool> shorts_wait{false};
  // Touched only by tasks of the lane.
  bool connected = false;
  // One entry per server class the session has called (rarely more than one).
  std::vector<std::pair<const ClassDef*, std::shared_ptr<void>>> instances;
};

struct Core::QueuedCall {
  std::shared_ptr<SessionRec> rec;
  const ClassDef* cls;
  const MethodFn* fn;
  std::vector<std::string> params;
  std::string body;
  std::string peer;
  std::string proxy;
  std::string authorization;
  Via via;
  std::shared_ptr<Replier> replier;
  // Parked: its place in the turn's queue; then the turn reserved for its run again.
  std::shared_ptr<TurnTicket> ticket;
  // A stranger's call (WorkerPool::Waiting::Stranger) runs again as one, on
  // the strangers' workers; `caller` its caller key.
  bool stranger = false;
  std::string caller;
};

void Core::IdleList::PushBack(SessionRec& rec) {
  if (rec.idle_in) return;
  rec.idle_prev = tail;
  rec.idle_next = nullptr;
  (tail ? tail->idle_next : head) = &rec;
  tail = &rec;
  rec.idle_in = this;
}

void Core::Unidle(SessionRec& rec) {
  IdleList* list = rec.idle_in;
  if (!list) return;
  (rec.idle_prev ? rec.idle_prev->idle_next : list->head) = rec.idle_next;
  (rec.idle_next ? rec.idle_next->idle_prev : list->tail) = rec.idle_prev;
  rec.idle_prev = rec.idle_next = nullptr;
  rec.idle_in = nullptr;
}

void Core::MarkIdle(SessionRec& rec) { (rec.session.LoggedIn() ? logged_in_idle_ : idle_).PushBack(rec); }

Core::Core(ServerConfig config, PostToEach other_threads, std::function<bool()> crowded)
    : config_(std::move(config)),
      crowded_(std::move(crowded)),
      prefix_("/"),
      give_back_(pool_, std::move(other_threads)),
      pool_(config_.Workers, config_.MaxWaitingCalls,
            [this](int level, const std::string& text) { Log(level, text); }) {
  limit_logged_ = Clock::now() - kLimitLogInterval;
  for (std::string ctx : {config_.DataSnapContext, config_.RestContext}) {
    ctx = TrimSlashes(ctx);
    if (!ctx.empty()) prefix_ += ctx + "/";
  }
  sweeper_ = std::thread([this] { Sweep(); });
}

Core::~Core() {
  {
    std::lock_guard lock(sweep_mu_);
    sweep_stop_ = true;
  }
  sweep_cv_.notify_all();
  sweeper_.join();
  CancelParked();
  EndAllSessions();
  // pool_ runs what is still queued (ends of sessions that expired meanwhile) and joins.
}

void Core::AddClass(const ClassDef& def) {
  if (classes_.count(def.name)) throw Exception("Server class registered twice: " + def.name);
  classes_.emplace(def.name, std::make_unique<ClassDef>(def));
}

void Core::Log(int level, const std::string& text) const {
  if (!config_.OnLog) return;
  try {
    config_.OnLog(level, text);
  } catch (...) {
    // A failing log must not take a call down with it.
  }
}

Response Core::TooBusy(SessionRec& rec) {
  Finish(rec);
  return {503, wire::ErrorBody("Server too busy"), PragmaFor(rec)};
}

std::string Core::PragmaFor(const SessionRec& rec) const {
  const std::string& id = rec.session.Id();
  char expires[24];
  const auto n = std::to_chars(expires, expires + sizeof expires, config_.SessionTimeout.count()).ptr - expires;
  std::string pragma;
  pragma.reserve(10 + id.size() + 18 + size_t(n));
  pragma.append("dssession=").append(id).append(",dssessionexpires=").append(expires, size_t(n));
  return pragma;
}

void Core::Handle(Request request, std::shared_ptr<Replier> replier) {
  std::optional<Route> route = RouteOf(request);
  if (!route) {
    replier->Reply({404, wire::ErrorBody("Not found"), {}});
    return;
  }
  std::shared_ptr<SessionRec> rec = SessionOf(request, *route, *replier);
  if (rec) Dispatch(std::move(rec), std::move(*route), std::move(request), std::move(replier));
}

std::optional<Core::Route> Core::RouteOf(const Request& request) const {
  std::string_view path = request.target;
  path = path.substr(0, path.find('?'));
  if (path.substr(0, prefix_.size()) != prefix_) return std::nullopt;
  path.remove_prefix(prefix_.size());

  // Split first, then decode, so that "%2F" stays inside its segment.
  Route route;
  std::vector<std::string>& segments = route.params;
  segments.reserve(size_t(std::count(path.begin(), path.end(), '/')) + 1);
  for (;;) {
    size_t slash = path.find('/');
    segments.push_back(wire::PercentDecode(path.substr(0, slash)));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  const std::string& class_name = segments[0];
  static const std::string kNone;
  const std::string& method_name = segments.size() > 1 ? segments[1] : kNone;

  const char* prefix = nullptr;
  if (request.verb == "GET") prefix = "";
  else if (request.verb == "POST") prefix = "update";
  else if (request.verb == "PUT") prefix = "accept";
  else if (request.verb == "DELETE") prefix = "cancel";

  if (!prefix) {
    route.status = 405;
    route.error = "HTTP method not allowed: " + request.verb;
  } else if (auto c = classes_.find(class_name); c == classes_.end()) {
    route.error = "Server class not found: " + class_name;
  } else {
    const ClassDef* cls = route.cls = c->second.get();
    auto find = [&](const std::string& name) -> const MethodFn* {
      auto m = cls->methods.find(name);
      if (m == cls->methods.end()) return nullptr;
      route.short_call = cls->shorts.count(name) > 0;
      route.checking = cls->checking.count(name) > 0;
      return &m->second;
    };
    if (method_name.size() >= 2 && method_name.front() == '"' && method_name.back() == '"') {
      route.fn = find(method_name.substr(1, method_name.size() - 2));  // exactly as written
    } else {
      if (*prefix) route.fn = find(prefix + method_name);
      if (!route.fn) route.fn = find(method_name);
    }
    if (!route.fn) route.error = "Method not found: " + class_name + "." + method_name;
  }
  if (route.fn) segments.erase(segments.begin(), segments.begin() + std::min<size_t>(2, segments.size()));
  return route;
}

std::shared_ptr<Core::SessionRec> Core::SessionOf(const Request& request, const Route& route, Replier& replier) {
  std::shared_ptr<SessionRec> rec;
  try {
    rec = Resolve(request, route.fn != nullptr);
  } catch (const std::exception& e) {
    Log(2, kServerErrorPrefix + std::string(e.what()));
    replier.Reply({500, wire::ErrorBody(e.what()), {}});
    return nullptr;
  }
  if (!route.fn) {
    replier.Reply({route.status, wire::ErrorBody(route.error), PragmaFor(*rec)});
    return nullptr;
  }
  return rec;
}

void Core::Dispatch(std::shared_ptr<SessionRec> rec, Route route, Request request, std::shared_ptr<Replier> replier) {
  // A short call runs here when its session is free; otherwise, or when it
  // must wait, on a worker (the session's lane, still taken, gets it first).
  const bool here = route.short_call && request.thread_free && !rec->shorts_wait.load(std::memory_order_relaxed) &&
                    pool_.Claim(rec->lane);
  if (here) {
    if (std::optional<Response> answered = RunHere(*rec, *route.cls, *route.fn, route.params, request)) {
      Finish(*rec);
      answered->pragma = PragmaFor(*rec);
      pool_.Release(rec->lane);
      replier->Reply(std::move(*answered));
      return;
    }
  }
  Replier& reply_to = *replier;  // the task holds it
  const bool stranger = route.checking && !(config_.KnownCaller && config_.KnownCaller(request.caller));
  auto task = CallTask(std::make_shared<QueuedCall>(
      QueuedCall{rec, route.cls, route.fn, std::move(route.params), std::move(request.body),
                 std::move(request.remote_address), std::move(request.proxy), std::move(request.authorization),
                 request.via, std::move(replier), nullptr, stranger, request.caller}));
  if (!(here ? pool_.ReleaseWith(rec->lane, task, request.caller)
             : pool_.Submit(rec->lane, task, stranger ? WorkerPool::Waiting::Stranger : WorkerPool::Waiting::Counted,
                            request.caller))) {
    reply_to.Reply(TooBusy(*rec));
  }
}

// ------------------------------------------------------- a call's runs

// A call on a worker. Its reply leaves once the session's lane is free
// again (Then): the client's next call, which may follow it at once, can then
// run here. A call whose waiting place another caller took is answered 503.
class Core::CallRun final : public WorkerPool::Task {
 public:
  CallRun(Core& core, std::shared_ptr<QueuedCall> call) : core_(core), call_(std::move(call)) {}
  void Run() override { reply_ = core_.RunQueued(call_); }
  void Then() override {
    if (reply_) call_->replier->Reply(std::move(*reply_));
  }
  void Refused() override { call_->replier->Reply(core_.TooBusy(*call_->rec)); }

 private:
  Core& core_;
  std::shared_ptr<QueuedCall> call_;
  std::optional<Response> reply_;
};

std::unique_ptr<WorkerPool::Task> Core::CallTask(std::shared_ptr<QueuedCall> call) {
  return std::make_unique<CallRun>(*this, std::move(call));
}

std::optional<Response> Core::RunQueued(const std::shared_ptr<QueuedCall>& call) {
  SessionRec& rec = *call->rec;
  Response response{200, {}, PragmaFor(rec)};
  if (!call->replier->Gone()) {
    call->replier->Running();
    std::shared_ptr<TurnTicket> parked;
    try {
      // A call parked before holds its ticket for this run; dropped after it,
      // the ticket passes on a turn reserved for the call that the call did not take.
      MayPark scope(std::move(call->ticket), crowded_ && crowded_());
      Response r = RunCall(rec, *call->cls, *call->fn, call->params, call->body, call->peer, call->proxy,
                           call->authorization, call->via);
      response.status = r.status;
      response.body = std::move(r.body);
    } catch (const TurnParked& p) {
      parked = p.ticket;
    }
    if (parked) {
      if (Park(call, std::move(parked))) return std::nullopt;  // in flight still: no Finish
      return TooBusy(rec);
    }
  }
  Finish(rec);
  return response;
}

bool Core::Park(const std::shared_ptr<QueuedCall>& call, std::shared_ptr<TurnTicket> ticket) {
  {
    std::lock_guard lock(parked_mu_);
    if (parked_closed_) return false;  // the ticket, dropped, gives up its place
    call->ticket = ticket;
    parked_.emplace(call.get(), call);
  }
  // Before the turn can come: once it has, the call may be running again.
  call->replier->Parked([this, key = call.get()] { GiveUp(key); });
  ticket->OnReady([this, key = call.get()] { Resume(key); });
  return true;
}

void Core::GiveUp(QueuedCall* key) {
  std::shared_ptr<QueuedCall> call;
  {
    std::lock_guard lock(parked_mu_);
    const auto it = parked_.find(key);
    if (it == parked_.end()) return;  // resumed already, or the server's end gave it up
    call = std::move(it->second);
    parked_.erase(it);
  }
  call->ticket->Cancel();  // returns once a hand-over under way has run: it finds the call gone
  call->ticket.reset();
  call->replier->Reply(TooBusy(*call->rec));
}

void Core::Resume(QueuedCall* key) {
  std::shared_ptr<QueuedCall> call;
  {
    // Held until the task is queued: once CancelParked has run, no call is
    // half way back to the pool.
    std::lock_guard lock(parked_mu_);
    const auto it = parked_.find(key);
    if (it == parked_.end()) return;
    call = std::move(it->second);
    parked_.erase(it);
    // Not counted: the turn's queue bounded it, and it holds the turn. A
    // stranger's goes back to the strangers' workers.
    auto task = CallTask(call);
    const auto kind = call->stranger ? WorkerPool::Waiting::Stranger : WorkerPool::Waiting::Uncounted;
    if (pool_.Submit(call->rec->lane, task, kind, call->caller)) return;
  }
  call->ticket.reset();  // the pool is stopping: the turn passes on
  call->replier->Reply(TooBusy(*call->rec));
}

void Core::CancelParked() {
  std::unordered_map<QueuedCall*, std::shared_ptr<QueuedCall>> all;
  {
    std::lock_guard lock(parked_mu_);
    parked_closed_ = true;
    all.swap(parked_);
  }
  for (auto& [key, call] : all) {
    call->ticket->Cancel();
    call->ticket.reset();
    call->replier->Reply(TooBusy(*call->rec));
  }
}

std::shared_ptr<Core::SessionRec> Core::Detach(SessionRec& rec) {
  Unidle(rec);
  Unfile(rec);
  rec.live = false;
  auto it = sessions_.find(rec.session.Id());
  std::shared_ptr<SessionRec> detached = std::move(it->second);
  sessions_.erase(it);
  return detached;
}

std::shared_ptr<Core::SessionRec> Core::Resolve(const Request& request, bool for_call) {
  const std::string id = SessionIdFromPragma(request.pragma);
  std::shared_ptr<SessionRec> rec;
  std::vector<std::shared_ptr<SessionRec>> ending;
  bool log_limit = false;
  {
    std::lock_guard lock(sessions_mu_);
    const auto now = Clock::now();  // under the lock, so that the idle lists stay in order of last use
    if (!id.empty()) {
      if (auto it = sessions_.find(id); it != sessions_.end()) {
        SessionRec& found = *it->second;
        if (found.in_flight == 0 && now - found.last_used >= config_.SessionTimeout)
          ending.push_back(Detach(found));  // not swept yet: it ends now, the client gets a new one
        else rec = it->second;
      }
    }
    if (rec) {
      Unidle(*rec);  // back at the tail below
    } else {
      std::string new_id;
      do new_id = NewSessionId();
      while (sessions_.count(new_id));
      // Room for one more: the sessions never logged in that are idle longest give way.
      while (sessions_.size() >= std::max<size_t>(1, config_.MaxSessions) && idle_.head) {
        ending.push_back(Detach(*idle_.head));
        if (now - limit_logged_ >= kLimitLogInterval) {
          limit_logged_ = now;
          log_limit = true;
        }
      }
      rec = std::make_shared<SessionRec>(std::move(new_id), UserFromAuthorization(request.authorization),
                                         request.remote_address);
      sessions_.emplace(rec->session.Id(), rec);
    }
    rec->last_used = now;
    if (for_call) ++rec->in_flight;
    if (rec->in_flight == 0) MarkIdle(*rec);
  }
  if (log_limit)
    Log(2, "Límite de sesiones alcanzado (" + std::to_string(config_.MaxSessions) +
               "): se cierran las sesiones inactivas más antiguas");
  for (auto& r : ending) EndSession(r, nullptr);
  return rec;
}

void Core::Finish(SessionRec& rec) {
  std::vector<std::shared_ptr<SessionRec>> ending;
  {
    std::lock_guard lock(sessions_mu_);
    rec.last_used = Clock::now();
    if (rec.live && rec.session.LogIns() != rec.filed_log_ins) FileLogIn(rec, ending);
    if (--rec.in_flight == 0 && rec.live) MarkIdle(rec);
  }
  for (auto& r : ending) EndSession(r, nullptr);
}

void Core::Unfile(SessionRec& rec) {
  if (!rec.filed) return;
  rec.filed = false;
  const auto it = by_user_.find(rec.user);
  if (it == by_user_.end()) return;
  std::vector<SessionRec*>& list = it->second;
  list.erase(std::find(list.begin(), list.end(), &rec));
  if (list.empty()) by_user_.erase(it);
}

void Core::FileLogIn(SessionRec& rec, std::vector<std::shared_ptr<SessionRec>>& ending) {
  rec.filed_log_ins = rec.session.LogIns();
  std::string user = rec.session.LoggedInUser();
  if (rec.filed && user == rec.user) return;
  Unfile(rec);
  rec.user = std::move(user);
  rec.filed = true;
  std::vector<SessionRec*>& list = by_user_[rec.user];
  list.push_back(&rec);
  if (config_.MaxSessionsPerUser == 0) return;
  while (list.size() > config_.MaxSessionsPerUser) {
    // The user's session idle longest gives way; one with a call in flight never does.
    SessionRec* oldest = nullptr;
    for (SessionRec* r : list)
      if (r != &rec && r->in_flight == 0 && (!oldest || r->last_used < oldest->last_used)) oldest = r;
    if (!oldest) return;
    ending.push_back(Detach(*oldest));  // `list` keeps at least `rec`
  }
}

Response Core::RunCall(SessionRec& rec, const ClassDef& cls, const MethodFn& fn, std::vector<std::string> params,
                       const std::string& body, const std::string& peer_address, const std::string& proxy,
                       const std::string& authorization, Via via) {
  CurrentSessionScope scope(&rec.session, &peer_address, &authorization, via);
  ForwardingProxyScope proxy_scope(&proxy);
  auto fail = [this](const std::string& message) {
    Log(2, kServerErrorPrefix + message);
    return Response{500, wire::ErrorBody(message), {}};
  };
  auto run = [&]() -> Response {
    if (!rec.connected) {
      rec.connected = true;  // the disconnect hook runs even when this one fails half way
      if (config_.OnSessionConnect) {
        try {
          config_.OnSessionConnect(rec.session);
        } catch (...) {
          return fail(SafeMessage(std::current_exception()));
        }
      }
    }
    void* instance = nullptr;
    for (auto& [c, obj] : rec.instances)
      if (c == &cls) instance = obj.get();
    if (!instance) {
      try {
        std::shared_ptr<void> made = cls.create();
        if (!made) throw Exception("Server class " + cls.name + " made no instance");
        instance = made.get();
        rec.instances.emplace_back(&cls, std::move(made));
      } catch (...) {
        return fail(SafeMessage(std::current_exception()));
      }
    }
    wire::Reply reply = wire::Execute(fn, instance, std::move(params), body,
                                      [this](const std::string& m) { Log(2, kServerErrorPrefix + m); });
    return {reply.status, std::move(reply.body), {}};
  };
  Response response;
  try {
    response = run();
  } catch (const WaitRefused&) {
    EndCall(rec);  // what the call took goes back before it runs again on a worker
    throw;
  } catch (const TurnParked&) {
    EndCall(rec);  // and before it waits for its turn
    throw;
  }
  EndCall(rec);
  return response;
}

void Core::EndCall(SessionRec& rec) {
  if (!config_.OnCallEnd) return;
  try {
    config_.OnCallEnd(rec.session);
  } catch (...) {
    Log(2, kServerErrorPrefix + SafeMessage(std::current_exception()));
  }
}

std::optional<Response> Core::RunHere(SessionRec& rec, const ClassDef& cls, const MethodFn& fn,
                                      const std::vector<std::string>& params, const Request& request) {
  // With the lane taken, the lane's fields are this thread's. A session's
  // first call (its connect hook, its instance) goes to a worker.
  if (!rec.connected) return std::nullopt;
  if (std::none_of(rec.instances.begin(), rec.instances.end(), [&cls](const auto& i) { return i.first == &cls; }))
    return std::nullopt;
  try {
    NoWaiting scope;
    return RunCall(rec, cls, fn, params, request.body, request.remote_address, request.proxy, request.authorization,
                   request.via);
  } catch (const WaitRefused& refused) {
    if (refused.always) rec.shorts_wait.store(true, std::memory_order_relaxed);
    return std::nullopt;
  }
}

void Core::EndSession(const std::shared_ptr<SessionRec>& rec, std::function<void()> then) {
  // On the session's lane: after the calls already queued for it, never beside one.
  auto task = [this, rec, then = std::move(then)] {
    RunEnd(*rec);
    if (then) then();
  };
  if (!pool_.Submit(rec->lane, task, WorkerPool::Waiting::Uncounted)) task();
}

void Core::RunEnd(SessionRec& rec) {
  CurrentSessionScope scope(&rec.session);
  if (rec.connected && config_.OnSessionDisconnect) {
    try {
      config_.OnSessionDisconnect(rec.session);
    } catch (...) {
      Log(2, kServerErrorPrefix + SafeMessage(std::current_exception()));
    }
  }
  rec.connected = false;
  rec.instances.clear();
  rec.session.Clear();
}

void Core::EndAllSessions() {
  std::vector<std::shared_ptr<SessionRec>> all;
  {
    std::lock_guard lock(sessions_mu_);
    all.reserve(sessions_.size());
    for (auto& [id, rec] : sessions_) {
      Unidle(*rec);
      Unfile(*rec);
      rec->live = false;
      all.push_back(std::move(rec));
    }
    sessions_.clear();
  }
  std::latch ended(std::ptrdiff_t(all.size()));
  for (auto& rec : all) EndSession(rec, [&ended] { ended.count_down(); });
  ended.wait();
}

void Core::Sweep() {
  const auto interval = std::clamp<std::chrono::milliseconds>(config_.SessionTimeout / 4, std::chrono::milliseconds(5),
                                                              std::chrono::milliseconds(1000));
  std::unique_lock lock(sweep_mu_);
  while (!sweep_cv_.wait_for(lock, interval, [this] { return sweep_stop_; })) {
    std::vector<std::shared_ptr<SessionRec>> expired;
    {
      std::lock_guard slock(sessions_mu_);
      const auto now = Clock::now();
      // Each idle list is in order of last use: the expired ones are at its head.
      for (IdleList* list : {&idle_, &logged_in_idle_})
        while (list->head && now - list->head->last_used >= config_.SessionTimeout)
          expired.push_back(Detach(*list->head));
    }
    for (auto& rec : expired) EndSession(rec, nullptr);
    give_back_.RunIfAsked();
  }
}

}  // namespace rest::detail
