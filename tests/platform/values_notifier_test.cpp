/*
 * Checks what message boxes do when nobody is there to answer them. ShowMessage and MessageBox
 * hand their text to one current notifier shared by all threads. The tests leave the default in
 * place or install a capturing or logging one, call the free functions, then read back what
 * arrived. ScopedNotifier undoes the installation at the end of its block, while SetNotifier has
 * to be undone by hand.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/notifier.h"

namespace {

TEST(Notifier, DefaultAnswersNeverDestroyData) {
  struct {
    int buttons, answer;
  } cases[] = {
      {mbOK, mrOk},
      {mbYesNo, mrNo},
      {mbOKCancel, mrCancel},
      {mbYesNoCancel, mrCancel},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SafeAnswer(c.buttons), c.answer);
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBox("¿Borrar la reserva?", "Reservas", MsgKind::Confirmation, c.buttons), c.answer);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Reservas: ¿Borrar la reserva?"), std::string::npos) << err;
  }
}

TEST(Notifier, CapturingNotifierRecordsAndAnswers) {
  CapturingNotifier cap;
  {
    ScopedNotifier scope(cap);
    ShowMessage("hecho");
    // No answer has been set yet, so the capturing notifier falls back to the same refusing answer
    // as the default one.
    EXPECT_EQ(MessageBox("¿Seguro?", "Pregunta", MsgKind::Confirmation, mbYesNo), mrNo);
    cap.SetAnswer(mrYes);
    EXPECT_EQ(MessageBox("¿Seguro?", "Pregunta", MsgKind::Confirmation, mbYesNo), mrYes);
  }
  EXPECT_NE(&Notifier(), static_cast<INotifier*>(&cap));  // scope put the default back
  auto shown = cap.Messages();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].text, "hecho");
  EXPECT_EQ(shown[0].caption, "");
  EXPECT_EQ(shown[0].kind, MsgKind::Information);
  EXPECT_EQ(shown[1].caption, "Pregunta");
  EXPECT_EQ(shown[1].buttons, mbYesNo);
  EXPECT_EQ(shown[2].kind, MsgKind::Confirmation);
}

TEST(Notifier, LogNotifierWritesOneLevelTwoLineAndSurvivesAFailingLog) {
  std::vector<std::pair<int, std::string>> lines;
  LogNotifier log([&](int level, const std::string& text) { lines.emplace_back(level, text); });
  SetNotifier(&log);
  EXPECT_EQ(MessageBox("Línea 1\r\nLínea 2\nfin", "Error", MsgKind::Error, mbOKCancel), mrCancel);
  ShowMessage("aviso");
  // log is a local registered by address, so it has to be unregistered before the test ends.
  SetNotifier(nullptr);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].first, 2);
  // The \r\n pair becomes one space, not two, so three text lines fit on a single log line.
  EXPECT_EQ(lines[0].second, "Error: Línea 1 Línea 2 fin");
  EXPECT_EQ(lines[1].second, "aviso");

  LogNotifier throwing([](int, const std::string&) { throw std::runtime_error("disk full"); });
  // The exception from the log function stays inside Show, and the caller still gets its answer.
  EXPECT_EQ(throwing.Show("c", "t", MsgKind::Warning, mbYesNo), mrNo);
}

TEST(Notifier, ConcurrentNoticesAreAllCaptured) {
  CapturingNotifier cap;
  ScopedNotifier scope(cap);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 100; ++i) ShowMessage("x");
    });
  for (auto& th : threads) th.join();
  // Joined first, so all 4 × 100 notices are in.
  EXPECT_EQ(cap.Messages().size(), 400u);
}

}  // namespace
