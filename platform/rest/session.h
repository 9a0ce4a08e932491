#pragma once
// A REST session: what the transport knows of the client (id, user name,
// address) and a key-value store that lives as long as the session. Keys are
// compared with their case. Objects put into the store belong to the session
// and are freed when it ends, unless taken out before.
// Threads: any; a mutex guards the store, the log-in mark is atomic.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace rest {

// Base of the objects a session can own.
class SessionObject {
 public:
  virtual ~SessionObject() = default;
};

class Session {
 public:
  // The transport creates sessions; tests of session hooks may create their own.
  Session(std::string id, std::string user_name, std::string remote_address);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session();

  const std::string& Id() const { return id_; }
  // DataSnap user name from the request that started the session
  // ("Authorization: Basic"); read, never checked. Empty when none was sent.
  const std::string& UserName() const { return user_name_; }
  // The client's IP address, of the request that started the session
  // (CurrentPeerAddress() of that request).
  const std::string& RemoteAddress() const { return remote_address_; }

  // Set by a method once `user` has logged in to the session with a
  // password: the server's MaxSessions bound then never ends it; its own idle
  // time does, and so does the bound on one user's sessions
  // (MaxSessionsPerUser) when the same user logs in to more. A later log-in
  // names the session's user anew; the mark is never cleared.
  void SetLoggedIn(const std::string& user);
  bool LoggedIn() const { return LogIns() != 0; }
  std::string LoggedInUser() const;                                             // "" until SetLoggedIn
  unsigned LogIns() const { return log_ins_.load(std::memory_order_acquire); }  // SetLoggedIn calls so far

  // Text values.
  void PutData(const std::string& key, const std::string& value);
  std::string GetData(const std::string& key) const;  // "" when missing
  bool HasData(const std::string& key) const;
  void RemoveData(const std::string& key);

  // Owned objects. PutObject frees an object already stored under the key.
  void PutObject(const std::string& key, std::unique_ptr<SessionObject> object);
  SessionObject* GetObject(const std::string& key) const;  // nullptr when missing; still owned here
  template <class T>
  T* GetObjectAs(const std::string& key) const {
    return dynamic_cast<T*>(GetObject(key));
  }
  bool HasObject(const std::string& key) const;
  // Removes the object without freeing it; nullptr when missing.
  std::unique_ptr<SessionObject> TakeObject(const std::string& key);
  void RemoveObject(const std::string& key);  // frees it

  // Frees every object and forgets every value.
  void Clear();

 private:
  const std::string id_, user_name_, remote_address_;
  std::atomic<unsigned> log_ins_{0};
  mutable std::mutex mu_;
  std::string logged_in_user_;
  // Ordered maps: a session holds from one key to a few dozen, and an empty or
  // small tree costs less than a hash table's bucket array.
  std::map<std::string, std::string> data_;
  std::map<std::string, std::unique_ptr<SessionObject>> objects_;
};

// The session of the call (or session hook) running on this thread; nullptr elsewhere.
Session* CurrentSession();

// What the request of the call running on this thread carried. A session may
// span requests from several connections, so these are per request, unlike the
// session's UserName() and RemoteAddress(). The transport only passes them on:
// the methods check what they must.
//
// The client's address: the peer address of the connection the request came
// on, or, when that peer is a trusted proxy (ServerConfig::TrustedProxies),
// the client it names; "" outside a call (the session end hook included).
std::string CurrentPeerAddress();

// Who passed the client on: the trusted proxy that named it
// (platform/rest/caller.h), a booking site that passes each guest's address
// when it names the guest; "" when the request is its peer's own, and
// outside a call.
std::string CurrentForwardingProxy();

// Whether the request carried a Forwarded, X-Forwarded-For or X-Real-IP
// header, from any peer: a proxy passed it on (or a client says so). False
// outside a call.
bool CurrentRequestForwarded();
// Whether it carried one from a peer that is no trusted proxy, whose header
// was not read: CurrentPeerAddress() is that peer, a proxy nobody named (or
// a client saying so). False outside a call.
bool CurrentRequestForwardedUntrusted();

// User and password of "Authorization: Basic <base64 of user:password>". The
// password is wiped from memory when the value goes; moved-from values are empty.
struct BasicCredentials {
  std::string user;
  std::string password;
  bool present = false;  // a Basic header that decoded, even with an empty user

  BasicCredentials() = default;
  BasicCredentials(BasicCredentials&& other) noexcept;
  BasicCredentials& operator=(BasicCredentials&& other) noexcept;
  BasicCredentials(const BasicCredentials&) = delete;
  BasicCredentials& operator=(const BasicCredentials&) = delete;
  ~BasicCredentials();
};

// The Basic credentials of the current request; empty (not present) outside a
// call, without the header, or for any other scheme.
BasicCredentials CurrentBasicCredentials();

}  // namespace rest
