#pragma once
// A transaction that only reads, as the service's calls read: on its
// attachment's kept read-only transaction (TIBTransaction::
// SetReadsOnAttachment), so that what is kept of the database
// (hotel/datosguardados.h) serves it; with a query on it.
//
// Ownership and lifetime: owns both; the database is the caller's and
// outlives them. Threads: the test's own.
#include "platform/db/ibx.h"

struct Lectura {
  explicit Lectura(TIBDatabase& db) : tr(db), q(db, tr) { tr.SetReadsOnAttachment(true); }
  ~Lectura() {
    q.Close();
    Fin();
  }
  Lectura(const Lectura&) = delete;
  Lectura& operator=(const Lectura&) = delete;

  // The end of a call: the next read sees what is committed then.
  void Fin() {
    if (tr.InTransaction()) tr.Commit();
  }

  TIBTransaction tr;
  TIBQuery q;
};
