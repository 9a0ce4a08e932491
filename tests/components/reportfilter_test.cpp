/*
 * Checks the starting values of a TReportFilter and that its two fonts are held by value: the test
 * alters its own QFont objects after handing them over and expects the filter's fonts to stay as
 * given.
 */
#include "components/qt/reportfilter.h"

#include <gtest/gtest.h>

#include "platform/db/ibx.h"

TEST(ReportFilter, DefaultsAndCopiedFonts) {
  QObject owner;
  auto* filter = new TReportFilter(&owner);
  EXPECT_EQ(filter->parent(), &owner);
  EXPECT_EQ(filter->TopMargin, 30);
  EXPECT_EQ(filter->LeftMargin, 15);
  EXPECT_EQ(filter->LabelWidth, 150);
  EXPECT_EQ(filter->EditMargin, 10);
  EXPECT_EQ(filter->CRPE, nullptr);
  EXPECT_FALSE(filter->OnSearchParamValue);
  // Connection() can be asked on a filter nobody has configured; it answers not connected.
  EXPECT_FALSE(filter->Connection().Connected());

  QFont label("DejaVu Sans", 14);
  label.setBold(true);
  QFont edit("DejaVu Serif", 9);
  filter->SetLabelFont(label);
  filter->SetEditFont(edit);
  label.setPointSize(30);  // the filter keeps its own copies
  edit.setItalic(true);
  EXPECT_EQ(filter->LabelFont().pointSize(), 14);
  EXPECT_TRUE(filter->LabelFont().bold());
  EXPECT_EQ(filter->LabelFont().family(), "DejaVu Sans");
  EXPECT_EQ(filter->EditFont().family(), "DejaVu Serif");
  EXPECT_FALSE(filter->EditFont().italic());
}
