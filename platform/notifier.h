#pragma once
// In place of message boxes: whatever the code would have shown goes to a
// notifier. Nothing here ever waits for a person; questions get the answer
// that destroys no data unless a notifier decides otherwise.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

enum class MsgKind { Information, Warning, Error, Confirmation };
enum MsgButtons { mbOK = 1, mbYesNo = 2, mbOKCancel = 3, mbYesNoCancel = 4 };
enum MsgResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

class INotifier {
 public:
  virtual ~INotifier() = default;
  // Returns one of MsgResult.
  virtual int Show(const std::string& caption, const std::string& text, MsgKind kind, int buttons) = 0;
};

// The answer that loses nothing: No for yes/no, Cancel for ok/cancel and
// yes/no/cancel, OK for a plain notice.
int SafeAnswer(int buttons);

// nullptr puts back the default notifier (writes to stderr). The notifier must
// outlive its use; installing is thread-safe.
void SetNotifier(INotifier* n);
INotifier& Notifier();

int MessageBox(const std::string& text, const std::string& caption, MsgKind kind = MsgKind::Information,
               int buttons = mbOK);
void ShowMessage(const std::string& text);

// Writes each notice as one line on stderr and answers SafeAnswer.
class StderrNotifier : public INotifier {
 public:
  int Show(const std::string& caption, const std::string& text, MsgKind kind, int buttons) override;
};

// Hands each notice to a log function as one level-2 line ("caption: text",
// line breaks turned into blanks) and answers SafeAnswer.
class LogNotifier : public INotifier {
 public:
  explicit LogNotifier(std::function<void(int level, const std::string&)> log) : log_(std::move(log)) {}
  int Show(const std::string& caption, const std::string& text, MsgKind kind, int buttons) override;

 private:
  std::function<void(int, const std::string&)> log_;
};

// For tests: records what was shown and answers `answer` (mrNone: SafeAnswer).
class CapturingNotifier : public INotifier {
 public:
  struct Shown {
    std::string caption, text;
    MsgKind kind;
    int buttons;
  };
  explicit CapturingNotifier(int answer = mrNone) : answer_(answer) {}
  int Show(const std::string& caption, const std::string& text, MsgKind kind, int buttons) override;

  void SetAnswer(int answer);
  std::vector<Shown> Messages() const;
  void Clear();

 private:
  mutable std::mutex m_;
  std::vector<Shown> shown_;
  int answer_;
};

// Installs a notifier for the lifetime of a scope, then puts back the previous one.
class ScopedNotifier {
 public:
  explicit ScopedNotifier(INotifier& n);
  ~ScopedNotifier();
  ScopedNotifier(const ScopedNotifier&) = delete;
  ScopedNotifier& operator=(const ScopedNotifier&) = delete;

 private:
  INotifier* previous_;
};
