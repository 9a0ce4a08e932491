#pragma once
// The exceptions the whole program raises, rooted in Exception: a conversion
// that fails (EConvertError), a list index or a range outside its bounds
// (EListError, ERangeError), an operating-system or file failure (EOSError,
// EIniFileException) and a failure the log already told (EFalloRegistrado).
// The database's own errors, EDatabaseError and EIBError, derive from
// Exception in platform/db/ibx.h. Callers catch Exception for any of them.
//
// Ownership, lifetime and threads: plain values, copied as any exception;
// any thread may raise and catch them.
#include <stdexcept>
#include <string>

// Root of the exceptions the program raises; Message() is what().
class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  std::string Message() const { return what(); }
};

// A text or value that does not convert (bad number, bad date).
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};
// An index outside a list.
class EListError : public Exception {
 public:
  using Exception::Exception;
};
// An operating-system or file failure.
class EOSError : public Exception {
 public:
  using Exception::Exception;
};
// A settings (ini) file that cannot be written.
class EIniFileException : public Exception {
 public:
  using Exception::Exception;
};
// A position or range that does not exist (for example the first character of an empty text).
class ERangeError : public Exception {
 public:
  using Exception::Exception;
};
// A failure the log already accounts for (a call that failed because its
// database is down, which the log reports once per outage): the REST
// transport answers it as any error, without a line of its own.
class EFalloRegistrado : public Exception {
 public:
  using Exception::Exception;
};
