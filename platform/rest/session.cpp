/*
 * Keeps thread-local pointers to the session and request a thread is working for, and implements
 * the session's store. The two scope classes set those pointers on entry and put the earlier
 * values back on exit, so scopes nest and the Current functions read what the innermost one set. A
 * Session may be used from several threads at once, so its maps are reached under the mutex, while
 * stored objects are destroyed after it is released.
 */
#include "platform/rest/session.h"

#include <vector>

#include <openssl/crypto.h>

#include "platform/rest/caller.h"
#include "platform/rest/core.h"

namespace rest {

namespace {
thread_local detail::CurrentSessionScope::Current t_current;
thread_local const std::string* t_forwarding_proxy = nullptr;
}  // namespace

Session* CurrentSession() { return t_current.session; }

std::string CurrentPeerAddress() { return t_current.peer_address ? *t_current.peer_address : std::string(); }

std::string CurrentForwardingProxy() { return t_forwarding_proxy ? *t_forwarding_proxy : std::string(); }

bool CurrentRequestForwarded() { return t_current.via != detail::Via::Direct; }

bool CurrentRequestForwardedUntrusted() { return t_current.via == detail::Via::OtherPeer; }

BasicCredentials CurrentBasicCredentials() {
  if (!t_current.authorization) return {};
  return detail::CredentialsFromAuthorization(*t_current.authorization);
}

namespace {
// Takes `from`'s password by copy and wipes the source: a moved std::string can
// leave its bytes behind in a short-string buffer.
void TakePassword(std::string& to, std::string& from) noexcept {
  // The old bytes go first: the assignment below may swap this buffer for a larger one, and the
  // freed memory would still hold the old password.
  OPENSSL_cleanse(to.data(), to.size());
  to.clear();
  try {
    to = from;
  } catch (...) {
    // Out of memory: the value comes without its password, as if none was sent.
  }
  OPENSSL_cleanse(from.data(), from.size());
  from.clear();
}
}  // namespace

BasicCredentials::BasicCredentials(BasicCredentials&& other) noexcept
    : user(std::move(other.user)), present(other.present) {
  TakePassword(password, other.password);
  other.present = false;
}

BasicCredentials& BasicCredentials::operator=(BasicCredentials&& other) noexcept {
  // Self-assignment must stop here, since TakePassword would wipe the very password it is about to
  // copy.
  if (this != &other) {
    user = std::move(other.user);
    TakePassword(password, other.password);
    present = other.present;
    other.present = false;
  }
  return *this;
}

BasicCredentials::~BasicCredentials() { OPENSSL_cleanse(password.data(), password.size()); }

namespace detail {
CurrentSessionScope::CurrentSessionScope(Session* s, const std::string* peer_address, const std::string* authorization,
                                         Via via)
    : previous_(t_current) {
  // Pointers are kept, not copies, so the session and both strings must outlive the scope. Scopes
  // must end in reverse order on the thread that began them, or a stale value is restored.
  t_current = {s, peer_address, authorization, via};
}
CurrentSessionScope::~CurrentSessionScope() { t_current = previous_; }

ForwardingProxyScope::ForwardingProxyScope(const std::string* proxy) : previous_(t_forwarding_proxy) {
  t_forwarding_proxy = proxy;
}
ForwardingProxyScope::~ForwardingProxyScope() { t_forwarding_proxy = previous_; }
}  // namespace detail

Session::Session(std::string id, std::string user_name, std::string remote_address)
    : id_(std::move(id)), user_name_(std::move(user_name)), remote_address_(std::move(remote_address)) {}

Session::~Session() { Clear(); }

void Session::SetLoggedIn(const std::string& user) {
  {
    std::lock_guard lock(mu_);
    logged_in_user_ = user;
  }
  // Counted after the name is stored, so a thread that sees the new count finds this name, or a
  // later one, in LoggedInUser().
  log_ins_.fetch_add(1, std::memory_order_release);
}

std::string Session::LoggedInUser() const {
  std::lock_guard lock(mu_);
  return logged_in_user_;
}

void Session::PutData(const std::string& key, const std::string& value) {
  std::lock_guard lock(mu_);
  data_[key] = value;
}

std::string Session::GetData(const std::string& key) const {
  std::lock_guard lock(mu_);
  auto it = data_.find(key);
  return it == data_.end() ? std::string() : it->second;
}

bool Session::HasData(const std::string& key) const {
  std::lock_guard lock(mu_);
  return data_.count(key) != 0;
}

void Session::RemoveData(const std::string& key) {
  std::lock_guard lock(mu_);
  data_.erase(key);
}

void Session::PutObject(const std::string& key, std::unique_ptr<SessionObject> object) {
  std::unique_ptr<SessionObject> old;  // freed outside the lock
  std::lock_guard lock(mu_);
  // A new key gets an empty slot, leaving `old` null. A null `object` still creates the key:
  // HasObject() is then true while GetObject() gives nullptr.
  auto& slot = objects_[key];
  old = std::move(slot);
  slot = std::move(object);
}

SessionObject* Session::GetObject(const std::string& key) const {
  std::lock_guard lock(mu_);
  auto it = objects_.find(key);
  // The lock covers the lookup, not the use: the pointer is good until the object is replaced,
  // removed or cleared.
  return it == objects_.end() ? nullptr : it->second.get();
}

bool Session::HasObject(const std::string& key) const {
  std::lock_guard lock(mu_);
  return objects_.count(key) != 0;
}

std::unique_ptr<SessionObject> Session::TakeObject(const std::string& key) {
  std::lock_guard lock(mu_);
  auto it = objects_.find(key);
  if (it == objects_.end()) return nullptr;
  auto obj = std::move(it->second);
  objects_.erase(it);
  return obj;
}

// The returned temporary dies after TakeObject has released the mutex, so the object's destructor
// may call the session.
void Session::RemoveObject(const std::string& key) { TakeObject(key); }

void Session::Clear() {
  decltype(objects_) objects;
  {
    std::lock_guard lock(mu_);
    objects.swap(objects_);
    data_.clear();
  }
  // Destructors run without the lock: an object may look into the session while it goes.
}

}  // namespace rest
