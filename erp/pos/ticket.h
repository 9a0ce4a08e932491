#pragma once
// A point-of-sale ticket (document type 13): a sales document whose lines
// are sale lines, stored, parked, reserved or kept as a temporary copy.
//
// Ownership: as TDocumentoVenta; the ticket creates its line list and frees
// it with its lines (the ticket's own store and load operations are not
// available: they raise).
// Threads: one thread at a time.
#include <cstdint>
#include <string>

#include "erp/documents/documentoventa.h"

class TTicket : public TDocumentoVenta {
 public:
  TTicket();
  ~TTicket() override;
  int Eliminar(TIBSQL& sql) override;
  int Actualizar(TIBSQL& sql) override;
  int Insertar(TIBSQL& sql) override;
  int Cargar(TIBQuery& query) override;
  void LimpiarLineas() override {}
  std::string GetDescripcion() override;
  void CargarDeDataSet(TDataSet& ds) override;
  bool Existe(TIBQuery& query) override;
  void CargarLineas(TIBQuery& query) override;
  void EliminarLineas(TIBSQL& sql) override;
  // The temporary number back to 0, the line counter to 0, and the open
  // documents of the ticket's table position deleted.
  void Limpiar() override;

  // The ticket number its lines take in LINEAVENTA_TEMP; nothing sets it.
  int32_t GetTicketTemporal() const { return TicketTemporal; }
  // For each line with an offer or its offer-applied flag: the offer freed,
  // DTO, IMPDTO and CUANTIADTO 0, the amounts computed again and the flag
  // cleared. Returns how many lines changed.
  int QuitarOfertas();

  // The parked ticket the kitchen orders belong to (loaded with it).
  int32_t IDCOMANDA = 0;
  int32_t TICKET_APARCADO = 0;
  int32_t SERIE_APARCADO = 0;
  int32_t CAJA_APARCADO = 0;
  // Block and delegation its customer vouchers are numbered in.
  int32_t BloqueBonos = 0;
  int32_t Delegacion = -1;

 protected:
  int32_t TicketTemporal = 0;
};
