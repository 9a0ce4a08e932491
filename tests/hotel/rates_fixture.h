#pragma once
// A seeded hotel database for the rate, offer, board, supplement and season
// tests, with a query and a statement on one transaction.
#include "support/seeded_db_test.h"

class RatesDbTest : public SeededDbTest {};
