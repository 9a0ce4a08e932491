#pragma once
// The HTTPS REST server: DataSnap-style URLs
//   https://host:port/<context>/<rest context>/<Class>/<Method>/<p1>/<p2>/...
// mapped onto member functions of registered server classes, one instance of
// each class per REST session. See ServerClass for the parameter and result
// types a method may use.
//
//   rest::ServerClass<TCorvanaSvc> cls("TCorvanaSvc");
//   cls.Method("GetTiposTarjeta", &TCorvanaSvc::GetTiposTarjeta);
//   rest::Server server(config);
//   server.AddClass(cls);
//   server.Start(8090);
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/rest/json.h"
#include "platform/rest/session.h"
#include "platform/stringlist.h"

namespace rest {

// An out parameter: the method sets it, the client gets it in the result.
template <class T>
struct Out {
  T value{};
  Out& operator=(const T& v) {
    value = v;
    return *this;
  }
  Out& operator=(T&& v) {
    value = std::move(v);
    return *this;
  }
};

// A text result that a method keeps and returns again, one for every change
// of what it says (a calendar kept while the database says nothing changed):
// the reply around the text is written once, when it is made, and a call
// that returns it copies the finished reply instead of writing the text
// into one anew. The reply is the one the text as a plain std::string result
// gives, byte for byte. Immutable once made; any thread may share and return
// it. A default one holds an empty text.
class KeptText {
 public:
  KeptText() = default;
  static KeptText Of(std::string text);
  const std::string& Text() const;
  // {"result":["<the text>"]}, as the server answers a call that returns it alone.
  const std::string& Reply() const;

 private:
  struct Data;
  std::shared_ptr<const Data> data_;
};

namespace detail {

// One invocation as the typed wrappers see it: input parameters (in and var)
// are read in declaration order; results are written in reply order.
// Read* throws EConvertError when a value does not convert.
class Call {
 public:
  virtual ~Call() = default;
  virtual void ReadText(std::string& v) = 0;
  virtual void ReadInt(int& v) = 0;
  virtual void ReadInt64(int64_t& v) = 0;
  virtual void ReadDouble(double& v) = 0;
  virtual void ReadBool(bool& v) = 0;
  virtual void ReadDateTime(TDateTime& v) = 0;
  virtual void ReadJson(Json& v) = 0;

  virtual void WriteText(const std::string& v) = 0;
  // A result text the call may keep as it is (a long reply is not copied).
  virtual void WriteText(std::string&& v) { WriteText(static_cast<const std::string&>(v)); }
  virtual void WriteInt(int64_t v) = 0;
  virtual void WriteDouble(double v) = 0;
  virtual void WriteBool(bool v) = 0;
  virtual void WriteStrings(const TStringList& v) = 0;
  virtual void WriteJson(const Json& v) = 0;
  virtual void WriteNull() = 0;
  // A kept text: its finished reply when it is the call's only result.
  virtual void WriteKept(const KeptText& v) { WriteText(v.Text()); }
};

inline void ReadValue(Call& c, std::string& v) { c.ReadText(v); }
inline void ReadValue(Call& c, int& v) { c.ReadInt(v); }
inline void ReadValue(Call& c, int64_t& v) { c.ReadInt64(v); }
inline void ReadValue(Call& c, double& v) { c.ReadDouble(v); }
inline void ReadValue(Call& c, bool& v) { c.ReadBool(v); }
inline void ReadValue(Call& c, TDateTime& v) { c.ReadDateTime(v); }
inline void ReadValue(Call& c, Json& v) { c.ReadJson(v); }

inline void WriteValue(Call& c, const std::string& v) { c.WriteText(v); }
inline void WriteValue(Call& c, std::string&& v) { c.WriteText(std::move(v)); }
inline void WriteValue(Call& c, int v) { c.WriteInt(v); }
inline void WriteValue(Call& c, int64_t v) { c.WriteInt(v); }
inline void WriteValue(Call& c, double v) { c.WriteDouble(v); }
inline void WriteValue(Call& c, bool v) { c.WriteBool(v); }
inline void WriteValue(Call& c, const TStringList& v) { c.WriteStrings(v); }
inline void WriteValue(Call& c, const std::unique_ptr<TStringList>& v) {
  if (v) c.WriteStrings(*v);
  else c.WriteNull();
}
inline void WriteValue(Call& c, const Json& v) { c.WriteJson(v); }
inline void WriteValue(Call& c, const KeptText& v) { c.WriteKept(v); }

template <class T, class... U>
inline constexpr bool kIsAnyOf = (std::is_same_v<T, U> || ...);

template <class T>
inline constexpr bool kReadable = kIsAnyOf<T, std::string, int, int64_t, double, bool, TDateTime, Json>;
template <class T>
inline constexpr bool kWritable =
    kIsAnyOf<T, std::string, int, int64_t, double, bool, TStringList, std::unique_ptr<TStringList>, Json, KeptText>;

template <class T>
struct OutOf {
  using type = void;
};
template <class T>
struct OutOf<Out<T>> {
  using type = T;
};

// in: by value or const reference; var: non-const reference; out: Out<T>&.
template <class A>
struct Param {
  using Storage = std::remove_cvref_t<A>;
  static constexpr bool kOut = !std::is_void_v<typename OutOf<Storage>::type>;
  static constexpr bool kVar = !kOut && std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>;
  static_assert(!kOut || (std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>),
                "an out parameter is declared rest::Out<T>&");
  static_assert(kOut || kReadable<Storage>,
                "parameter type must be std::string, int, int64_t, double, bool, TDateTime or rest::Json");
  static_assert(!kVar || kIsAnyOf<Storage, std::string, int, int64_t, double, bool>,
                "a var parameter is std::string&, int&, int64_t&, double& or bool&");
  static_assert(!kOut || kWritable<typename OutOf<Storage>::type>, "rest::Out<T> of an unsupported type");
  static_assert(!std::is_rvalue_reference_v<A>, "rvalue-reference parameters are not supported");

  static void Read(Call& c, Storage& s) {
    if constexpr (!kOut) ReadValue(c, s);
  }
  static void Write(Call& c, const Storage& s) {
    if constexpr (kOut) WriteValue(c, s.value);
    else if constexpr (kVar) WriteValue(c, s);
  }
};

// Reads the parameters, runs `invoke` with them and writes the results.
template <class R, class... A, class Invoke, std::size_t... I>
void InvokeWith(Invoke&& invoke, Call& call, std::index_sequence<I...>) {
  std::tuple<typename Param<A>::Storage...> args;
  (Param<A>::Read(call, std::get<I>(args)), ...);  // a fold over "," runs left to right
  if constexpr (std::is_void_v<R>) {
    invoke(static_cast<A&&>(std::get<I>(args))...);
    (Param<A>::Write(call, std::get<I>(args)), ...);
  } else {
    static_assert(kWritable<std::remove_cvref_t<R>>,
                  "result type must be void, std::string, int, int64_t, double, bool, TStringList, "
                  "std::unique_ptr<TStringList>, rest::Json or rest::KeptText");
    R result = invoke(static_cast<A&&>(std::get<I>(args))...);
    (Param<A>::Write(call, std::get<I>(args)), ...);
    WriteValue(call, std::move(result));
  }
}

using MethodFn = std::function<void(void* instance, Call& call)>;

// A server class with its methods, as the server keeps it.
struct ClassDef {
  std::string name;
  std::function<std::shared_ptr<void>()> create;
  std::unordered_map<std::string, MethodFn> methods;
  std::unordered_set<std::string> shorts;            // of methods: see ServerClass::ShortMethod
  std::unordered_set<std::string> checking;          // of methods: see ServerClass::CheckingMethod
  void Add(const std::string& method, MethodFn fn);  // throws on a repeated name
};

}  // namespace detail

// A server class C and the methods clients may call. Each REST session gets
// its own instance, made by the factory given here (or by C's default
// constructor) before the session's first call of the class, and freed when
// the session ends. The factory runs on a worker thread; it must not return
// null. Parameters: std::string / const std::string&, int, int64_t, double, bool,
// TDateTime (in); const rest::Json& (the JSON-typed parameter); std::string&,
// int&, int64_t&, double&, bool& (var: in and out); rest::Out<T>& (out only).
// Results: void, std::string, int, int64_t, double, bool, TStringList,
// std::unique_ptr<TStringList>, rest::Json, rest::KeptText (see above). A
// method is a member function of C
// or a free function whose first parameter is a per-call context made from C.
template <class C>
class ServerClass {
 public:
  explicit ServerClass(std::string name) : ServerClass(std::move(name), [] { return std::make_shared<C>(); }) {}
  ServerClass(std::string name, std::function<std::shared_ptr<C>()> make) {
    def_.name = std::move(name);
    def_.create = [make = std::move(make)] { return std::shared_ptr<void>(make()); };
  }

  template <class R, class... A>
  ServerClass& Method(const std::string& name, R (C::*fn)(A...)) {
    def_.Add(name, [fn](void* obj, detail::Call& call) {
      C& self = *static_cast<C*>(obj);
      detail::InvokeWith<R, A...>([&](auto&&... a) -> R { return (self.*fn)(static_cast<decltype(a)&&>(a)...); }, call,
                                  std::index_sequence_for<A...>{});
    });
    return *this;
  }
  template <class R, class... A>
  ServerClass& Method(const std::string& name, R (C::*fn)(A...) const) {
    def_.Add(name, [fn](void* obj, detail::Call& call) {
      const C& self = *static_cast<const C*>(obj);
      detail::InvokeWith<R, A...>([&](auto&&... a) -> R { return (self.*fn)(static_cast<decltype(a)&&>(a)...); }, call,
                                  std::index_sequence_for<A...>{});
    });
    return *this;
  }
  // A free function of a per-call context: for each call a Ctx is made from
  // the session's instance (Ctx(C&)) and lives until the results are written.
  template <class Ctx, class R, class... A>
  ServerClass& Method(const std::string& name, R (*fn)(Ctx&, A...)) {
    static_assert(std::is_constructible_v<Ctx, C&>, "the call context is made from the session's instance");
    def_.Add(name, [fn](void* obj, detail::Call& call) {
      Ctx context(*static_cast<C*>(obj));
      detail::InvokeWith<R, A...>([&](auto&&... a) -> R { return fn(context, static_cast<decltype(a)&&>(a)...); }, call,
                                  std::index_sequence_for<A...>{});
    });
    return *this;
  }

  // A short method: one that only reads what the process keeps (a kept
  // calendar, kept rates) and answers in well under a millisecond when that
  // is current. A call of it runs on the I/O thread that read its request,
  // saving the hand-offs to a worker and back, when no other connection of
  // that thread is between a request's first byte and the end of its reply,
  // and its session has no other call queued or running and has made its
  // instance (its first call went to a worker). It runs there in a
  // NoWaiting scope (platform/nowait.h): where it would wait (a new
  // attachment, a database through a server, what is kept to be built or
  // looked at anew) it raises WaitRefused, and the call is run again from
  // its start on a worker, queued as any other call
  // (MaxWaitingCalls holds). The method must only read: it may run twice.
  template <class... F>
  ServerClass& ShortMethod(const std::string& name, F... fn) {
    Method(name, fn...);
    def_.shorts.insert(name);
    return *this;
  }

  // A method that checks a password (a log-in, a change of password):
  // strangers send its calls as fast as they are answered. A call of it from
  // a caller ServerConfig::KnownCaller does not know takes no waiting place
  // and runs on a quarter of the workers at most, two at least
  // (WorkerPool::Waiting::Stranger).
  template <class... F>
  ServerClass& CheckingMethod(const std::string& name, F... fn) {
    Method(name, fn...);
    def_.checking.insert(name);
    return *this;
  }

  const std::string& Name() const { return def_.name; }
  const detail::ClassDef& Def() const { return def_; }

 private:
  detail::ClassDef def_;
};

struct ServerConfig {
  // Path contexts, with or without slashes: /cloud/service/<Class>/<Method>/...
  std::string DataSnapContext = "cloud";
  std::string RestContext = "service";

  // The local address the server listens on (IPv4 or IPv6); empty, every
  // IPv4 interface (0.0.0.0).
  std::string ListenAddress;

  // PEM files; the pass phrase of the key is asked for whenever the key is loaded (each Start).
  std::string CertFile;
  std::string KeyFile;
  std::function<std::string()> KeyPassphrase;

  int Workers = 16;  // threads that run methods
  // Calls waiting for a worker at most, shared by their callers (caller
  // keys, IpAddress::CallerKey, of the client a trusted proxy names or else
  // the peer) as platform/shares.h says; a call that gets no place, or whose
  // place another caller's takes, is answered 503 (workers.h).
  int MaxWaitingCalls = 150;
  // Whether the caller (its caller key) is one the service knows: a name
  // logged in from it lately. A call of a CheckingMethod from any other
  // caller is a stranger's (ServerClass::CheckingMethod). Unset: none is
  // known. Any thread; it must not wait.
  std::function<bool(const std::string& caller)> KnownCaller;
  int IoThreads = 2;
  std::chrono::milliseconds SessionTimeout{2400000};
  // Live sessions at most. A request that would start one more first ends the
  // session idle longest (one with no call accepted and unfinished) among
  // those nobody logged in to (Session::LoggedIn); when there is none the new
  // one is still started. A logged-in session ends only by its idle time.
  size_t MaxSessions = 10000;
  // Logged-in sessions of one user at most (Session::SetLoggedIn names the
  // user): a log-in past it ends the session of that user idle longest (one
  // with no call accepted and unfinished; when every one is busy, none).
  // 0: no bound.
  size_t MaxSessionsPerUser = 10;
  // Open connections at most, in all and from one caller (the peer's
  // address as TestPeerAddress gives it, when set, counted by its caller key,
  // IpAddress::CallerKey: an IPv6 peer by its /64; a trusted proxy's are
  // bounded in all only). Which connection gives way to a new one past
  // either bound, and the shorter times while more than half of
  // MaxConnections are open: platform/rest/connections.h. A line says
  // what happened, at most once a minute per caller and bound.
  size_t MaxConnections = 2000;
  size_t MaxConnectionsPerAddress = 200;
  // A request's body at most; past it the request is answered 413 "Request
  // body too large" before the body is read. This API's bodies are
  // kilobytes; the default is the most its clients were ever promised.
  std::uint64_t MaxRequestBody = 8 * 1024 * 1024;

  // The reverse proxies whose word on the client is taken: a comma list of
  // addresses and blocks (platform/addresslist.h); empty, none. A request
  // from one of them is the call of the client it names in Forwarded or
  // X-Forwarded-For (platform/rest/caller.h): CurrentPeerAddress() and the
  // session it starts see that address. From any other peer the headers are
  // not read.
  std::string TrustedProxies;
  // Called once per peer (the first 16 peers of a Start) whose request
  // carries Forwarded, X-Forwarded-For or X-Real-IP while it is no trusted
  // proxy: a proxy nobody named (or a client writing such a header), whose
  // callers all count as that peer. On an I/O thread; it must not wait.
  std::function<void(const std::string& peer)> OnUntrustedProxy;

  // Tests only (the service leaves it unset): the peer address that
  // TrustedProxies, calls, sessions and the bound on connections per address
  // see instead of the one the connection reports, given that one; a test
  // machine reaches the server from loopback addresses alone. Called for
  // every connection accepted and every request, on an I/O thread.
  std::function<std::string(const std::string& peer)> TestPeerAddress;

  // Called from transport and worker threads, possibly at the same time.
  // Level 0 information, 1 warning, 2 error.
  std::function<void(int level, const std::string& text)> OnLog;
  // Called once when a session starts (before its first call runs) and once when
  // it ends (idle time-out, the
  // MaxSessions bound or EndAllSessions), on a worker thread with
  // CurrentSession() set; never at the same time as a call of that session.
  std::function<void(Session&)> OnSessionConnect;
  std::function<void(Session&)> OnSessionDisconnect;
  // Called after every call that ran (also one that failed, and a short one
  // sent on to a worker), on the thread that ran it (a worker, or the I/O
  // thread of a short call) with CurrentSession() set, before the next call
  // of that session starts: the place to give back what a call took for the
  // session; it must not wait. A failure is logged and does not change the reply.
  std::function<void(Session&)> OnCallEnd;
};

// Server::Start's failure for a ListenAddress that no Start can listen on:
// not an address, or not one of this machine's (unlike a port another
// program holds for a while).
class ListenAddressError : public Exception {
 public:
  using Exception::Exception;
};

class Server {
 public:
  explicit Server(ServerConfig config);
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;
  // Stops, ends every session and waits for running calls.
  ~Server();

  // Registers a class (copied); before the first Start. Throws on a repeated class name.
  template <class C>
  void AddClass(const ServerClass<C>& cls) {
    AddClassDef(cls.Def());
  }

  // Loads the certificate and key and listens on ServerConfig::ListenAddress
  // (0.0.0.0 when empty), port `port` (0: a free port). Throws Exception; a
  // certificate or key that does not load gives a message holding "Could not
  // load certificate", an address or port it cannot listen on one beginning
  // "Could not listen on port", as a ListenAddressError when the address is
  // none of this machine's (or no address at all).
  void Start(int port);
  // Closes the listener and every connection. Sessions stay (a later Start continues them).
  void Stop();
  bool Running() const;
  int Port() const;  // the bound port while running

  // Ends every session now (disconnect hook, instances and owned objects freed),
  // after the calls already queued for them. Not from inside a method.
  void EndAllSessions();

 private:
  void AddClassDef(const detail::ClassDef& def);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rest
