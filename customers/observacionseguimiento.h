#pragma once
// A dated follow-up note of a customer (table OBSERVACIONES: CLIENTE_,
// FECHA, OBSERVACIONES). A customer may keep several notes of one date; the
// table has no key and every note is stored.
//
// Ownership: the note owns its text (none until one is loaded or set; a new
// text replaces the old). The customer lists and owns its notes; the owner
// pointer is a back reference, never freed through. The customer's notes are
// stored whole: its rows are deleted (EliminarDeCliente) and the list written
// again (InsertarLista), on the caller's statement and transaction.
// Threads: one thread at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/datetime.h"

class TCliente;
class TDataSet;
class TIBSQL;

class TObservacionSeguimiento {
 public:
  using Lista = std::vector<std::unique_ptr<TObservacionSeguimiento>>;

  TObservacionSeguimiento() = default;
  ~TObservacionSeguimiento();
  TObservacionSeguimiento(const TObservacionSeguimiento&) = delete;
  TObservacionSeguimiento& operator=(const TObservacionSeguimiento&) = delete;

  // FECHA and OBSERVACIONES, each only when the row has it; the text read
  // replaces the note's text (NULL reads as an empty text).
  void CargarDeDataSet(TDataSet& ds);

  // Inserts the note for customer `cliente`: the date as a DATE (time of day
  // dropped), the whole text (empty when the note has none). Returns the rows
  // affected; database errors reach the caller.
  int Insertar(TIBSQL& sql, int32_t cliente) const;
  // Inserts every note of the list for customer `cliente`, in list order;
  // returns the number of rows written. The stored rows are not deleted first.
  static int InsertarLista(TIBSQL& sql, int32_t cliente, const Lista& notas);
  // Deletes every stored note of customer `cliente`; returns the rows affected.
  static int EliminarDeCliente(TIBSQL& sql, int32_t cliente);

  TDateTime GetFecha() const { return fecha_; }
  bool TieneTexto() const { return texto_ != nullptr; }
  // The note's text; empty when it has none.
  std::string GetTexto() const;
  TCliente* GetCliente() const { return cliente_; }

  void SetFecha(TDateTime v) { fecha_ = v; }
  void SetTexto(const std::string& v);
  // The customer the note belongs to (not owned).
  void SetCliente(TCliente* v) { cliente_ = v; }

 private:
  TDateTime fecha_ = 0;
  std::unique_ptr<std::string> texto_;
  TCliente* cliente_ = nullptr;
};
