#pragma once
#include <stdexcept>
#include <string>

// Root of the exceptions our platform layers raise (in place of the class library's Exception).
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
