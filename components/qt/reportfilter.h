#pragma once
// Settings for presenting a report's parameters as labelled input boxes on a
// panel: margins, label width, the label and input fonts, the report engine's
// objects it works with (opaque handles: no report engine is linked here), the
// database connection and the event through which the host supplies a
// parameter's value. Nothing here builds the boxes yet.
//
// Ownership: a QObject owning its fonts and its connection; the
// panel and the engine handles are the host's. The connection is not opened
// here. UI thread only.
#include <QFont>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "platform/variant.h"

class QWidget;
class TIBDatabase;

// The value the host gives for the named parameter.
using TOnSearchParamValue = std::function<Variant(QObject* sender, const std::string& paramName)>;

class TReportFilter : public QObject {
 public:
  explicit TReportFilter(QObject* owner = nullptr);
  ~TReportFilter() override;

  void* CRPE = nullptr;                        // report engine component
  void* CrystalApplication = nullptr;          // report engine application object
  void* CrystalActiveXReportViewer = nullptr;  // report viewer
  TOnSearchParamValue OnSearchParamValue;
  QPointer<QWidget> OwnerPanel;
  int TopMargin = 30;
  int LeftMargin = 15;
  int LabelWidth = 150;
  int EditMargin = 10;

  const QFont& LabelFont() const { return labelFont_; }
  const QFont& EditFont() const { return editFont_; }
  void SetLabelFont(const QFont& font) { labelFont_ = font; }  // copied
  void SetEditFont(const QFont& font) { editFont_ = font; }
  TIBDatabase& Connection() { return *connection_; }

 private:
  std::unique_ptr<TIBDatabase> connection_;
  QFont labelFont_, editFont_;
};
