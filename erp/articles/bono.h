#pragma once
// A voucher and the vouchers sold to customers. The voucher (tables BONO,
// ARTBONO) is a pack sold as one article (a set of prepaid uses) with its
// days of validity once sold; its own article has VAT 21, unit "U" and no
// family by default. A customer voucher (CLIBONO) is one voucher sold to one
// customer by a ticket or a point-of-sale invoice, numbered from the ids in
// use, with the units granted per article (ARTCLIBONO) and what sellers took
// of them (CONSUMO_ARTCLIBONO). One object holds both: the kit fields
// describe the voucher (after CargarBonoCliente, the customer voucher's
// articles, whose consumed units are in their UdsConsumidas).
//
// Ownership, lifetime and threads: those of TKit (erp/articles/kit.h).
// Numbering reads the ids in use without a lock: two transactions numbering
// at once can take one id, and the key refuses the second insert.
#include <cstdint>
#include <string>

#include "erp/articles/pack.h"
#include "platform/datetime.h"

class TBono : public TPack {
 public:
  TBono();

  // The kit's reset, and the customer voucher's fields but the remarks and
  // the delegation.
  void Limpiar() override;
  // Code (BBONO_, else BONO_), name (BNOMBRE, else NOMBRE), days of validity
  // (BDIASCADUCIDAD, else DIASCADUCIDAD) and the customer voucher's columns,
  // each only when the row has it; the kit is then a stored one.
  void CargarDeDataSet(TDataSet& ds) override;
  // The key and name, and DIASCADUCIDAD.
  void CargarCabeceraDeDataSet(TDataSet& ds) override;
  // The kit's copy, and the days of validity of another voucher.
  TBono& Copiar(const TKit& otro) override;
  std::unique_ptr<TKit> Clonar() const override { return CopiaDe(*this); }

  // The first free customer voucher id, also stored in IdCliBono: from 1
  // over every id in use without a delegation (code 0 or -1), else from
  // block × 1000000 + 1 within the block. A full block raises.
  int32_t SiguienteIdCliBono(TIBSQL& sql, int32_t bloque, int32_t delegacion);
  // The CLIBONO row of IdCliBono for the customer, the sale document's
  // number in the column DocVenta names ("ticket_" or "factura_", any
  // case: anything else raises), and one ARTCLIBONO row per component.
  void InsertarBonoCliente(TIBSQL& sql, int32_t cliente);
  // The customer voucher of the id with its articles, each with its units
  // granted (factor) and consumed; its rows (0: none, nothing changes but
  // the components, dropped).
  int CargarBonoCliente(TIBQuery& query, int32_t id);
  // One consumption row per component (its UdsConsumidas) for the seller; an
  // id of 0 is IdCliBono.
  void InsertarConsumo(TIBSQL& sql, const std::string& vendedor, int32_t id);
  // The customer voucher with its article and consumption rows; an id of 0
  // is IdCliBono. Then Limpiar. The CLIBONO rows deleted.
  int EliminarBonoCliente(TIBSQL& sql, int32_t id);

  void SetDiasCaducidad(int32_t v) { DiasCaducidad = v; }
  void SetIdCliBono(int32_t v) { IdCliBono = v; }
  void SetFechaCaducidad(TDateTime v) { FechaCaducidad = v; }
  void SetFecha(TDateTime v) { Fecha = v; }
  void SetDocVenta(const std::string& v) { DocVenta = v; }
  void SetSerie(int32_t v) { Serie = v; }
  void SetNumDoc(int32_t v) { NumDoc = v; }
  void SetObservaciones(const std::string& v) { Observaciones = v; }
  void SetDelegacion(int32_t v) { Delegacion = v; }

  int32_t DiasCaducidad = 0;
  int32_t IdCliBono = 0;
  TDateTime FechaCaducidad;  // whole-day part 0: no expiry
  TDateTime Fecha;           // whole-day part 0: the moment of the insert
  bool Consumido = false;
  // Read: "TICKET", "FACTURA" or empty; for the insert: "ticket_" or
  // "factura_".
  std::string DocVenta;
  int32_t Serie = 0;
  int32_t NumDoc = 0;
  std::string Observaciones;
  int32_t Delegacion = 0;

 protected:
  void LeerCabeceraComponentes(TDataSet& fila, int indice) override;

 private:
  void LimpiarBonoCliente();
};
