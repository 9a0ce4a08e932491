#pragma once
// Whether the work running on a thread may wait. A REST call that runs on the
// I/O thread that read its request (a short call: ServerClass::Short) shares
// that thread with other connections, so it may not wait for anything
// another caller or a slow step holds (a new attachment, what is kept to be
// built or looked at anew, a part another caller is making): at each such
// point the code calls BeforeWaiting(), which, inside a NoWaiting scope,
// raises WaitRefused instead. The transport then runs the call again from
// its start on a worker, where it may wait as it always could.
//
//   NoWaiting scope;     // the work runs in its scope
//   ... BeforeWaiting(); // raises WaitRefused in the scope; nothing outside it
//
// WaitRefused is not a std::exception on purpose: a frame that turns errors
// into replies (catch std::exception) lets it pass untouched, and so must
// any catch (...) that does not rethrow (none does on the paths of a short
// call). What the work did before it is undone as on any error (its
// transaction rolled back); a short call only reads, so running it again is
// as running it once.
// A scope holds on the thread that made it; scopes nest. Not copied or moved.
class NoWaiting {
 public:
  NoWaiting();
  ~NoWaiting();
  NoWaiting(const NoWaiting&) = delete;
  NoWaiting& operator=(const NoWaiting&) = delete;

 private:
  bool previous_;
};

struct WaitRefused {
  // Every call that reaches this point waits (a database through a server),
  // not only this one: see BeforeWaitingAlways.
  bool always = false;
};

// False inside a NoWaiting scope on this thread.
bool WaitAllowed();
// Raises WaitRefused inside a NoWaiting scope; nothing otherwise.
void BeforeWaiting();
// The same at a point where the work waits each time it comes (a statement
// through a server): the transport sends the session's later short calls
// to a worker at once instead of trying each here first.
void BeforeWaitingAlways();
