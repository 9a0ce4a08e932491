/*
 * Constructs and destroys the filter where TIBDatabase is complete, as its unique_ptr requires.
 */
#include "components/qt/reportfilter.h"

#include "platform/db/ibx.h"

TReportFilter::TReportFilter(QObject* owner) : QObject(owner), connection_(std::make_unique<TIBDatabase>()) {}

TReportFilter::~TReportFilter() = default;
