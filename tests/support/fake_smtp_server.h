#pragma once
// A plain-text SMTP server on 127.0.0.1 for tests of code that sends mail.
// It accepts any AUTH PLAIN/LOGIN credentials and records every session.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

struct FakeSmtpSession {
  std::string ehlo;  // argument of EHLO/HELO
  std::string authUser, authPassword;
  std::string authMechanism;  // "PLAIN", "LOGIN"; empty without AUTH
  std::string mailFrom;       // "<a@b>" as sent
  std::vector<std::string> rcptTo;
  std::string data;  // message as received, without the closing "."
  bool quit = false;
};

class FakeSmtpServer {
 public:
  FakeSmtpServer();
  ~FakeSmtpServer();
  FakeSmtpServer(const FakeSmtpServer&) = delete;
  FakeSmtpServer& operator=(const FakeSmtpServer&) = delete;

  int Port() const { return port_; }
  std::vector<FakeSmtpSession> Sessions() const;
  // Sessions once at least `count` have ended (the client may return before
  // the server has finished with its connection), or what there is after the
  // timeout (by default a minute, however loaded the machine is: it returns
  // as soon as they are there).
  std::vector<FakeSmtpSession> WaitForSessions(size_t count, int timeoutMs = 60000) const;

 private:
  void Run();
  void Serve(int fd);

  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<FakeSmtpSession> sessions_;
  std::thread thread_;
};

// Decodes base64 text (padding optional, line breaks ignored).
std::string Base64Decode(const std::string& text);

}  // namespace testing_support
