#pragma once
// The attachments of the staff app's calls to the company databases: one pool
// (TIBConnectionPool, with its statement cache and its leases) per database
// name, shared by every call of the process, so that a call takes an
// attachment that an earlier call opened and prepared instead of attaching.
// A company database that is the hotel's is leased from the hotel's own pool
// (TIBConnectionPool::Shared): the process keeps one set of attachments to it.
//
//   auto lease = ArrendarBaseEmpresa(nombre, password);  // EIBError when attaching fails
//   TIBQuery q(lease->Database(), lease->Transaction());
//
// Ownership: the pools belong to the process. A pool nobody leased from for
// kBaseEmpresaSinUso is closed by the next lease of another database (the
// company list may change, and each attachment holds its own cache);
// CerrarBasesEmpresa closes them all: the service calls it when it stops,
// and it runs at exit for a program that did not. Leases still out stay
// valid; their attachments are closed when they end.
// Threads: any; a mutex guards the pools, never held while attaching.
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

class TIBLease;

inline constexpr std::chrono::seconds kBaseEmpresaSinUso{60};

// An attachment to the database `nombre` (path, host:path or host/port:path)
// as SYSDBA, with a lease's transaction: from its pool, which is made on the
// first lease (and again when the password changed).
std::unique_ptr<TIBLease> ArrendarBaseEmpresa(const std::string& nombre, const std::string& password);

// How many prepared statements each attachment of a pool made from now on
// keeps ([DB Access] SentenciasPorConexion; 0 keeps none). Default 64.
void SetSentenciasBasesEmpresa(size_t porConexion);

// Closes every pool's idle attachments and forgets the pools.
void CerrarBasesEmpresa() noexcept;
