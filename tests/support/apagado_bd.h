#pragma once
// A database taken down and brought back in-process, the way a server that
// stops and starts again looks to the attachments of its clients.
//
//   ApagarBaseDatos(db.fichero);    // every attachment is dropped at once, new ones refused
//   ...
//   EncenderBaseDatos(db.fichero);  // attaches succeed again
//
// Shutting down is Firebird's full shutdown with no delay (gfix -shut full
// -force 0): an attachment's next call fails with "connection shutdown" and
// an attach with "database ... shutdown", both lost connections to the
// access layer (EIBError::IsConnectionLost). Raises EIBError when it cannot.
// The file is the one TestDb::fichero names, opened embedded.
#include <string>

void ApagarBaseDatos(const std::string& fichero);
void EncenderBaseDatos(const std::string& fichero);
