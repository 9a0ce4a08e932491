/*
 * Sends every notice to the INotifier that g_notifier points to, or to a stderr one while it is
 * null, and hands its answer back to the caller. MessageBox and ShowMessage look the notifier up
 * on each call, so a change takes effect with the next notice. The pointer is not owned.
 */
#include "platform/notifier.h"

#include <atomic>
#include <cstdio>

namespace {

std::atomic<INotifier*> g_notifier{nullptr};

// Built on first use, so a notice shown during static initialization finds it ready.
StderrNotifier& DefaultNotifier() {
  static StderrNotifier n;
  return n;
}

const char* KindText(MsgKind k) {
  switch (k) {
    case MsgKind::Information: return "information";
    case MsgKind::Warning: return "warning";
    case MsgKind::Error: return "error";
    case MsgKind::Confirmation: return "confirmation";
  }
  return "";
}

std::string OneLine(const std::string& caption, const std::string& text) {
  std::string s = caption.empty() ? text : caption + ": " + text;
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\r' || c == '\n') {
      // CR LF counts as one break: "a\r\nb" becomes "a b", while "a\n\nb" keeps two blanks.
      if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

int SafeAnswer(int buttons) {
  switch (buttons) {
    case mbYesNo: return mrNo;
    case mbOKCancel:
    case mbYesNoCancel: return mrCancel;
    // Takes mbOK and also any value outside MsgButtons.
    default: return mrOk;
  }
}

void SetNotifier(INotifier* n) { g_notifier.store(n); }

INotifier& Notifier() {
  INotifier* n = g_notifier.load();
  return n ? *n : DefaultNotifier();
}

int MessageBox(const std::string& text, const std::string& caption, MsgKind kind, int buttons) {
  // Show takes the caption first, MessageBox the text; both are strings, so the compiler would not
  // notice a swap.
  return Notifier().Show(caption, text, kind, buttons);
}

void ShowMessage(const std::string& text) { Notifier().Show("", text, MsgKind::Information, mbOK); }

int StderrNotifier::Show(const std::string& caption, const std::string& text, MsgKind kind, int buttons) {
  std::string line = std::string("[") + KindText(kind) + "] " + OneLine(caption, text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  return SafeAnswer(buttons);
}

int LogNotifier::Show(const std::string& caption, const std::string& text, MsgKind kind, int buttons) {
  // With an empty log function the notice is dropped, but the question still gets its answer.
  if (log_) {
    try {
      log_(2, OneLine(caption, text));
    } catch (...) {
      // A failing log must not turn a notice into an error of the caller.
    }
  }
  return SafeAnswer(buttons);
}

int CapturingNotifier::Show(const std::string& caption, const std::string& text, MsgKind kind, int buttons) {
  std::lock_guard<std::mutex> lock(m_);
  shown_.push_back({caption, text, kind, buttons});
  return answer_ == mrNone ? SafeAnswer(buttons) : answer_;
}

void CapturingNotifier::SetAnswer(int answer) {
  std::lock_guard<std::mutex> lock(m_);
  answer_ = answer;
}

std::vector<CapturingNotifier::Shown> CapturingNotifier::Messages() const {
  std::lock_guard<std::mutex> lock(m_);
  // The copy is made under the lock, so the caller can walk it while other threads go on showing.
  return shown_;
}

void CapturingNotifier::Clear() {
  std::lock_guard<std::mutex> lock(m_);
  shown_.clear();
}

// Nested scopes must end in reverse order, since each puts back the pointer it found, null
// included.
ScopedNotifier::ScopedNotifier(INotifier& n) : previous_(g_notifier.exchange(&n)) {}
ScopedNotifier::~ScopedNotifier() { g_notifier.store(previous_); }
