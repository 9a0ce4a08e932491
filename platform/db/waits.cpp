// The watch of the waits on the databases (platform/db/waits.h).
#include "platform/db/waits.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/db/ibx_internal.h"
#include "platform/db/reachability.h"
#include "platform/deadline.h"

namespace ibx_detail {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

int64_t Now() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }
int64_t Nanos(milliseconds ms) { return std::chrono::duration_cast<std::chrono::nanoseconds>(ms).count(); }

std::atomic<int64_t> g_limitMs{0};

// How long the watch's own question waits for the database's answer: half
// the limit, and at least a second (an attach through a server on a busy
// machine). Its attach waits no longer for the server's first answer.
milliseconds QuestionBound(milliseconds limit) { return std::max(limit / 2, milliseconds(1000)); }

// A trivial question to a database on a new attachment of its own (an
// attach, a request for the attachment's id, a detach), asked on a thread
// of its own so that the watch never waits on it.
struct Question {
  std::string name;
  std::string dpb;
  int64_t asked = 0;
  std::atomic<int64_t> answered{0};  // when the database answered; 0 not yet
  std::atomic<bool> over{false};
  std::mutex mutex;  // guards `handle`, which the watch cuts when no answer comes
  isc_db_handle handle = 0;
  std::thread thread;
  void Ask(milliseconds bound);
  void Cut();
};

void Question::Ask(milliseconds bound) {
  std::string params = dpb;
  if (!InProcess(name)) {
    const int seconds = int((bound.count() + 999) / 1000);
    params += char(isc_dpb_connect_timeout);
    params += char(4);
    for (int i = 0; i < 4; ++i) params += char((unsigned(seconds) >> (8 * i)) & 0xff);
  }
  ISC_STATUS_ARRAY st;
  std::string injected;
  isc_db_handle h = 0;
  bool answers = false;
  if (InjectedFailure(name, InjectedAt::Attach, st, injected) ||
      isc_attach_database(st, 0, name.c_str(), &h, short(params.size()), params.data())) {
    // A refusal is an answer too (a server that lets nobody in); silence
    // and a connection the server drops are not.
    answers = !ErrorFromStatus(st).IsConnectionLost();
  } else {
    {
      std::lock_guard<std::mutex> lock(mutex);
      handle = h;
    }
    const char item = isc_info_attachment_id;
    char answer[32];
    answers = isc_database_info(st, &h, 1, &item, sizeof answer, answer) == 0;
    {
      std::lock_guard<std::mutex> lock(mutex);
      handle = 0;
    }
    isc_detach_database(st, &h);
  }
  if (answers) answered = Now();
  over = true;
}

void Question::Cut() {
  std::lock_guard<std::mutex> lock(mutex);
  if (!handle) return;
  ISC_STATUS_ARRAY st;
  fb_cancel_operation(st, &handle, fb_cancel_abort);
}

// The watched attachments, the questions and the thread, guarded by
// `mutex`. Never destroyed: attachments closed while the process exits may
// still leave.
struct Watch {
  std::mutex mutex;
  std::condition_variable wake;
  std::vector<DatabaseImpl*> attachments;
  std::map<std::string, std::unique_ptr<Question>> questions;  // the last of each database
  std::thread thread;
  bool stopping = false;
  void Run();
  void Turn(milliseconds limit);
  // With `mutex` held: whether `db`'s wait, past the limit, is a slow
  // request of a database that answers, a database that does not answer,
  // or not known yet (a question is asked).
  enum class Verdict { Slow, Silent, Unknown };
  Verdict Judge(DatabaseImpl* db, int64_t now, milliseconds limit);
  int64_t LastAnswer(const std::string& name);
  void AskIfNone(DatabaseImpl* db, int64_t now, milliseconds limit);
  void EndQuestions(bool cutting);
};
Watch& W() {
  static Watch* watch = new Watch;
  return *watch;
}

// How often the watch looks: a tenth of the limit, between 50 and 500 ms.
milliseconds TurnOf(milliseconds limit) { return std::clamp(limit / 10, milliseconds(50), milliseconds(500)); }

void Watch::Run() {
  std::unique_lock<std::mutex> lock(mutex);
  while (!stopping) {
    const milliseconds limit(g_limitMs.load());
    if (limit.count() <= 0) {
      wake.wait(lock);
      continue;
    }
    wake.wait_for(lock, TurnOf(limit));
    if (stopping) break;
    lock.unlock();
    Turn(limit);
    lock.lock();
  }
}

// With the watch's mutex held: the attachment goes. Through a server its
// connection is shut (a call waiting on it fails at once, and so does every
// later one); in-process it is shut down at the engine's next look.
void Cut(DatabaseImpl* db) {
  db->broken = true;
  ISC_STATUS_ARRAY st;
  isc_db_handle h = db->watched;
  fb_cancel_operation(st, &h, fb_cancel_abort);
}

// With the watch's mutex held: the latest answer the process had from the
// database, on any attachment or to the watch's question.
int64_t Watch::LastAnswer(const std::string& name) {
  int64_t last = 0;
  for (DatabaseImpl* db : attachments)
    if (db->name == name) last = std::max(last, db->answered.load());
  if (auto it = questions.find(name); it != questions.end()) last = std::max(last, it->second->answered.load());
  return last;
}

// With the watch's mutex held: a question to `db`'s database unless one is
// under way, or the last one got no answer and nothing answered since (its
// silence is the answer); the last one, over, is joined first.
void Watch::AskIfNone(DatabaseImpl* db, int64_t now, milliseconds limit) {
  const int64_t last = LastAnswer(db->name);
  std::unique_ptr<Question>& q = questions[db->name];
  if (q && (!q->over || (q->answered == 0 && q->asked > last))) return;
  if (q && q->thread.joinable()) q->thread.join();
  q = std::make_unique<Question>();
  q->name = db->name;
  q->dpb = db->dpb;
  q->asked = now;
  Question* asked = q.get();
  const milliseconds bound = QuestionBound(limit);
  q->thread = std::thread([asked, bound] { asked->Ask(bound); });
}

Watch::Verdict Watch::Judge(DatabaseImpl* db, int64_t now, milliseconds limit) {
  const int64_t last = LastAnswer(db->name);
  if (now - last < Nanos(limit) / 2) return Verdict::Slow;
  auto it = questions.find(db->name);
  const Question* q = it == questions.end() ? nullptr : it->second.get();
  // A question asked after the last answer, that got none within its bound
  // or ended without one: the database does not answer.
  if (q && q->asked > last && (q->over || now - q->asked >= Nanos(QuestionBound(limit)))) return Verdict::Silent;
  AskIfNone(db, now, limit);
  return Verdict::Unknown;
}

// With the watch's mutex held: the questions over are joined; `cutting`,
// those under way are cut first, and joined too.
void Watch::EndQuestions(bool cutting) {
  for (auto& [name, q] : questions) {
    if (cutting) q->Cut();
    if ((cutting || q->over) && q->thread.joinable()) q->thread.join();
  }
}

// One look at the waits under way. A wait past half the limit, with no
// answer from its database for half the limit, has the database asked a
// trivial question on a new attachment. A wait past the limit is then
// judged: the database answered within half the limit (another call, or
// that question) and the request is slow: it goes on, bounded by its call's
// deadline (platform/deadline.h), past which that attachment alone is cut;
// or the question got no answer and the database does not answer (a server
// stopped or hung): it is lost, and every attachment to it goes.
void Watch::Turn(milliseconds limit) {
  std::vector<std::string> silent;
  {
    std::lock_guard<std::mutex> lock(mutex);
    EndQuestions(false);
    const int64_t now = Now();
    for (DatabaseImpl* db : attachments) {
      const int64_t since = db->waitingSince.load();
      if (since == 0 || db->unanswered || db->overran || now - since <= Nanos(limit) / 2) continue;
      if (now - LastAnswer(db->name) >= Nanos(limit) / 2) AskIfNone(db, now, limit);
      if (now - since <= Nanos(limit)) continue;
      switch (Judge(db, now, limit)) {
        case Verdict::Slow: {
          db->slowSince = since;
          const int64_t deadline = db->deadline.load();
          if (deadline != 0 && now >= deadline) {
            db->overran = true;
            Cut(db);
          }
          break;
        }
        case Verdict::Silent:
          if (std::find(silent.begin(), silent.end(), db->name) == silent.end()) silent.push_back(db->name);
          break;
        case Verdict::Unknown: break;
      }
    }
  }
  for (const std::string& name : silent) {
    // First the state, so that the calls the cut ends find the database lost.
    DatabaseDidNotAnswer(name, limit);
    std::lock_guard<std::mutex> lock(mutex);
    for (DatabaseImpl* db : attachments)
      if (db->name == name && !db->unanswered) {
        db->unanswered = true;
        Cut(db);
      }
    if (auto it = questions.find(name); it != questions.end()) it->second->Cut();
  }
}

void StartWatch() {
  Watch& w = W();
  std::lock_guard<std::mutex> lock(w.mutex);
  if (w.thread.joinable()) {
    w.wake.notify_all();
    return;
  }
  w.stopping = false;
  w.thread = std::thread([&w] { w.Run(); });
}

// The listener of the slow requests, under a mutex of its own.
struct SlowListener {
  std::mutex mutex;
  std::function<void(const SlowRequest&)> listener;
};
SlowListener& Slow() {
  static SlowListener* slow = new SlowListener;
  return *slow;
}

void ReportSlow(const DatabaseImpl& db, const std::string* statement, int64_t since) noexcept {
  try {
    SlowListener& s = Slow();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.listener) return;
    s.listener({.database = db.name,
                .statement = statement ? *statement : std::string(),
                .took = std::chrono::duration_cast<milliseconds>(std::chrono::nanoseconds(Now() - since)),
                .cut = db.overran.load()});
  } catch (...) {
    // A line the log could not take is not the call's failure.
  }
}

}  // namespace

WaitScope::WaitScope(DatabaseImpl* db, const std::string* statement) : db_(db), statement_(statement) {
  if (!db_ || g_limitMs.load(std::memory_order_relaxed) <= 0) {
    db_ = nullptr;
    return;
  }
  if (db_->waits.fetch_add(1) == 0) {
    since_ = Now();
    const std::optional<CallDeadline::Clock::time_point> fin = CallDeadline::Current();
    db_->deadline.store(fin ? std::chrono::duration_cast<std::chrono::nanoseconds>(fin->time_since_epoch()).count()
                            : 0);
    db_->waitingSince.store(since_);
  }
}

WaitScope::~WaitScope() {
  if (!db_) return;
  db_->answered.store(Now());
  // Taken for slow by the watch: heard as it ends, with how long it took.
  if (int64_t mine = since_; since_ != 0 && db_->slowSince.compare_exchange_strong(mine, 0))
    ReportSlow(*db_, statement_, since_);
  // Another thread's wait that began meanwhile keeps its own start.
  if (db_->waits.fetch_sub(1) == 1 && since_ != 0) db_->waitingSince.compare_exchange_strong(since_, 0);
}

void WatchAttachment(DatabaseImpl* db) {
  Watch& w = W();
  std::lock_guard<std::mutex> lock(w.mutex);
  db->watched = db->handle;
  db->unanswered = false;
  db->overran = false;
  w.attachments.push_back(db);
}

void UnwatchAttachment(DatabaseImpl* db) noexcept {
  Watch& w = W();
  std::lock_guard<std::mutex> lock(w.mutex);
  w.attachments.erase(std::remove(w.attachments.begin(), w.attachments.end(), db), w.attachments.end());
  db->watched = 0;
}

void StopWatchingWaits() noexcept {
  Watch& w = W();
  std::thread ending;
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    w.stopping = true;
    ending.swap(w.thread);
    w.EndQuestions(true);
    w.questions.clear();
  }
  w.wake.notify_all();
  if (ending.joinable()) ending.join();
}

EIBError NoAnswerError(milliseconds limit, const std::string& detail) {
  const auto decimas = (limit.count() + 50) / 100;
  std::string text = "no answer from the database within " + std::to_string(decimas / 10);
  if (decimas % 10) text.append(".").append(std::to_string(decimas % 10));
  text.append(" s");
  if (!detail.empty()) text.append(" (").append(detail).append(")");
  EIBError e(text, isc_net_read_err, -902, /*connectionLost=*/true);
  e.NoAnswer = true;
  return e;
}

}  // namespace ibx_detail

void SetDatabaseWaitLimit(std::chrono::milliseconds limit) {
  ibx_detail::g_limitMs = std::max<int64_t>(0, limit.count());
  if (limit.count() > 0) ibx_detail::StartWatch();
}

std::chrono::milliseconds DatabaseWaitLimit() { return std::chrono::milliseconds(ibx_detail::g_limitMs.load()); }

void SetSlowRequestListener(std::function<void(const SlowRequest&)> listener) {
  ibx_detail::SlowListener& s = ibx_detail::Slow();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.listener = std::move(listener);
}
