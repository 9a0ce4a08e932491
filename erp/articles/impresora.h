#pragma once
// A ticket printer of the point of sale (table IMPRESORA): the name of the
// printer it prints on (as the till's computer knows it), the cash drawer's port, the report used for each
// printed document, the number of ticket copies, the ESC/POS byte sequences
// (decimal, comma-separated) that open the drawer and cut the paper with
// whether to send them on each ticket, and the restaurant room it serves.
// Articles are linked to printers in ARTIMPRE (written by the article).
// Ownership and threads: as TDispositivoSalida.
#include <cstdint>
#include <string>

#include "erp/articles/dispositivosalida.h"

class TImpresora : public TDispositivoSalida {
 public:
  TImpresora();

  // Printer name empty and no room, then the device's Limpiar; the
  // report names, copies, sequences and flags keep their values.
  void Limpiar() override;
  // Every IMPRESORA column (a row without one raises); flags true for any
  // value but 0, a NULL room 0.
  void CargarDeDataSet(TDataSet& ds) override;
  // Insertar and Actualizar: the base's, from the column table.
  // By code, or by the printer's name (the first row's code).
  bool BuscarCodigo(TIBQuery& query, bool porNombre) override;

  // Every field but the linked articles, which the copy empties.
  TImpresora& Copiar(const TImpresora& o);

  std::string ImpSistema;
  std::string PuertoCajon;
  std::string FmtTicket;
  std::string FmtTicketBorrador;
  std::string FmtTicketRegalo;
  std::string FmtResumenTicket;
  std::string FmtVale;
  std::string FmtFactura;
  std::string FmtMvtoCaja;
  std::string FmtComanda;
  std::string FmtComandaEnvioOrden;
  std::string FmtComandaCambioLoc;
  std::string FmtBonoCliente;
  std::string FmtResumenCierreTurno;
  std::string FmtResumenCierreCaja;
  std::string FmtResumenIva;
  std::string FmtCita;
  int16_t CopiasTicket = 1;
  // ESC p 0 25 255: drawer pin 2, 50 ms on, 510 ms off.
  std::string SecuenciaCajon = "27,112,48,25,255";
  bool AbrirCajonCierreTicket = false;
  // GS V 0: full cut.
  std::string SecuenciaCortePapel = "29,86,48";
  bool CortarPapelFinTicket = false;
  std::string FmtCecabank;
  int32_t Salon = 0;  // 0 = no room

 protected:
  const TColumnasBase* TablaColumnas() const override;
  // The two flags as 1/0 and the room (NULL for none).
  void EnlazarAparte(TIBSQL& sql, bool alta) const override;
};
