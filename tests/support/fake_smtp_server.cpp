/*
 * Plays a mail server for one client at a time and keeps what each connection sent, so tests can
 * check it. Run waits for connections on its own thread and hands each to Serve, which answers
 * commands line by line while filling a local session. The session joins the shared list, under
 * mutex_, only when the conversation ends, so Sessions and WaitForSessions never show one in
 * progress. Waits on sockets last 50 ms at most before stop_ is looked at again, which lets the
 * destructor join the thread.
 */
#include "support/fake_smtp_server.h"
#include "support/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <stdexcept>

namespace testing_support {

// Collects six bits per character and emits a byte whenever eight are ready. "QUI=" gives 16, 20
// and 8: after two characters 12 bits yield "A", after three "B", and the last two bits are
// dropped. Characters outside the table, padding included, are skipped.
std::string Base64Decode(const std::string& text) {
  static const std::string tbl = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned acc = 0;
  int bits = 0;
  for (char c : text) {
    size_t v = tbl.find(c);
    if (v == std::string::npos) continue;
    acc = (acc << 6) | unsigned(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += char((acc >> bits) & 0xFF);
    }
  }
  return out;
}

FakeSmtpServer::FakeSmtpServer() {
  listenFd_ = ListenOnLoopback(8, port_);
  // Started last, because Run polls listenFd_ at once.
  thread_ = std::thread([this] { Run(); });
}

FakeSmtpServer::~FakeSmtpServer() {
  stop_ = true;
  // Joined before the socket is closed, so Run never polls a closed descriptor.
  if (thread_.joinable()) thread_.join();
  ::close(listenFd_);
}

std::vector<FakeSmtpSession> FakeSmtpServer::Sessions() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sessions_;
}

// On timeout it returns what has arrived, possibly fewer than count, so callers must check the
// size.
std::vector<FakeSmtpSession> FakeSmtpServer::WaitForSessions(size_t count, int timeoutMs) const {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (sessions_.size() >= count) return sessions_;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return Sessions();
}

void FakeSmtpServer::Run() {
  while (!stop_) {
    pollfd p{listenFd_, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    Serve(fd);
    ::close(fd);
  }
}

void FakeSmtpServer::Serve(int fd) {
  FakeSmtpSession s;
  std::string pending;
  auto send = [&](const std::string& line) {
    std::string out = line + "\r\n";
    // MSG_NOSIGNAL keeps a client that has gone away from ending the test process with SIGPIPE.
    return ::send(fd, out.data(), out.size(), MSG_NOSIGNAL) == ssize_t(out.size());
  };
  auto readLine = [&](std::string& line) {
    char buf[4096];
    while (true) {
      // Bytes after the first line end stay in pending, so two commands arriving together are
      // returned by two calls.
      if (size_t e = pending.find("\r\n"); e != std::string::npos) {
        line = pending.substr(0, e);
        pending.erase(0, e + 2);
        return true;
      }
      pollfd p{fd, POLLIN, 0};
      int r = ::poll(&p, 1, 50);
      if (stop_ || r < 0) return false;
      if (r == 0) continue;
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return false;
      pending.append(buf, size_t(n));
    }
  };
  auto upper = [](std::string t) {
    // The cast matters: toupper is undefined for negative char values.
    for (char& c : t) c = char(std::toupper(static_cast<unsigned char>(c)));
    return t;
  };

  send("220 fake.test ESMTP");
  std::string line;
  while (readLine(line)) {
    std::string cmd = upper(line.substr(0, line.find(' ')));
    std::string arg = line.find(' ') == std::string::npos ? "" : line.substr(line.find(' ') + 1);
    if (cmd == "EHLO" || cmd == "HELO") {
      s.ehlo = arg;
      send("250-fake.test");
      send("250-AUTH PLAIN LOGIN");
      send("250 8BITMIME");
    } else if (cmd == "AUTH") {
      std::string mech = upper(arg.substr(0, arg.find(' ')));
      std::string initial = arg.find(' ') == std::string::npos ? "" : arg.substr(arg.find(' ') + 1);
      s.authMechanism = mech;
      if (mech == "PLAIN") {
        if (initial.empty()) {
          send("334 ");
          if (!readLine(initial)) break;
        }
        std::string creds = Base64Decode(initial);  // authzid \0 user \0 password
        // With NUL, "ana", NUL, "pw" the separators are at 0 and 4, so the user is the three
        // characters from 1 and the password starts at 5.
        size_t a = creds.find('\0');
        size_t b = creds.find('\0', a + 1);
        if (a != std::string::npos && b != std::string::npos) {
          s.authUser = creds.substr(a + 1, b - a - 1);
          s.authPassword = creds.substr(b + 1);
        }
        send("235 2.7.0 Authentication successful");
      } else if (mech == "LOGIN") {
        std::string u = initial, p;
        if (u.empty()) {
          send("334 VXNlcm5hbWU6");
          if (!readLine(u)) break;
        }
        send("334 UGFzc3dvcmQ6");
        if (!readLine(p)) break;
        s.authUser = Base64Decode(u);
        s.authPassword = Base64Decode(p);
        send("235 2.7.0 Authentication successful");
      } else {
        send("504 Unrecognized authentication type");
      }
    } else if (cmd == "MAIL") {
      size_t lt = arg.find('<');
      s.mailFrom = lt == std::string::npos ? arg : arg.substr(lt, arg.find('>') - lt + 1);
      send("250 OK");
    } else if (cmd == "RCPT") {
      size_t lt = arg.find('<');
      s.rcptTo.push_back(lt == std::string::npos ? arg : arg.substr(lt, arg.find('>') - lt + 1));
      send("250 OK");
    } else if (cmd == "DATA") {
      send("354 End data with <CR><LF>.<CR><LF>");
      std::string body;
      bool ended = false;
      while (readLine(line)) {
        if (line == ".") {
          ended = true;
          break;
        }
        // Runs after the test for a lone dot, so a line sent as "..x" is stored as ".x" and does
        // not end the message.
        if (!line.empty() && line[0] == '.') line.erase(0, 1);  // dot-stuffing
        body += line + "\r\n";
      }
      // A connection lost in mid-message leaves data unset, but the session is still recorded
      // below.
      if (!ended) break;
      s.data = body;
      send("250 OK queued");
    } else if (cmd == "QUIT") {
      s.quit = true;
      send("221 Bye");
      break;
    } else if (cmd == "RSET" || cmd == "NOOP") {
      send("250 OK");
    } else {
      send("502 Command not implemented");
    }
  }
  std::lock_guard<std::mutex> lock(mutex_);
  sessions_.push_back(s);
}

}  // namespace testing_support
