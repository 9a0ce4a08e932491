#pragma once
// What a test reads back of the rows it wrote: the rows of a SELECT as text,
// each its columns' texts joined by "|" (NULL spelled `nulo`, "<null>" unless
// told), ready for EXPECT_EQ. Free functions without state: they run on the
// caller's thread, on the connection of the TestDb or query they are given,
// and hold nothing once they return.
#include <string>
#include <vector>

#include "platform/db/ibx.h"
#include "support/testdb.h"

// The rows an open query holds from where it stands; closes it.
std::vector<std::string> Filas(TIBQuery& q, const char* nulo = "<null>");

// The rows of `select` read in the test's transaction (t.tr): its own
// uncommitted writes seen.
std::vector<std::string> Filas(TestDb& t, const std::string& select);

// The rows of `select` as committed now, read in a transaction of its own:
// what another connection sees.
std::vector<std::string> FilasConfirmadas(TestDb& t, const std::string& select);

// The rows joined by `separador` ("" without a row).
std::string Unidas(const std::vector<std::string>& filas, const char* separador);
