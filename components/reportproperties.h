#pragma once
// Document properties of report files, as five "name=value" lines in this
// order: Title, Subject, Author, Comments, KeyWords.
//   ReadSummaryProperties: structured-storage files (".rpt", ".xls"), from
//     their SummaryInformation property set; no such set gives no lines.
//   ReadCoreProperties: Office Open XML packages (".xlsx", ".xlsm"), from
//     "docProps/core.xml", values as written (entities are not decoded).
// A file that cannot be read as such raises an Exception naming it; the list
// is cleared first. Free functions; any thread.
#include <string>

class TStringList;

void ReadSummaryProperties(const std::string& fileName, TStringList& list);
void ReadCoreProperties(const std::string& fileName, TStringList& list);
