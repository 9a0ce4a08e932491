/*
 * Carries out what documents share: saving as an insert or an update, moving the captured
 * signature between row and object, and writing the TicketBAI id on an invoice's row. Saving
 * computes the totals first, on a query of the statement's own transaction, so they see rows it
 * has not committed yet.
 */
#include "erp/documents/documento.h"

#include <cmath>
#include <sstream>

#include "erp/documents/ficherosdocumento.h"
#include "erp/documents/ticketbai.h"
#include "foundation/serie.h"
#include "foundation/stringsutils.h"
#include "foundation/vistapaths.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/picture.h"

TDocumento::TDocumento() : Serie(std::make_unique<TSerie>()) {}

// Defined here because the header only forward-declares the types its unique_ptr members delete.
TDocumento::~TDocumento() = default;

void TDocumento::NoDisponible(const char* op) const {
  throw Exception(NombreClase + "." + op + ": operaci\xC3\xB3n no disponible");
}

void TDocumento::ExigirCabecera(int filas, const std::string& documento) {
  if (filas == 0) throw Exception(documento + " no est\xC3\xA1 en la base de datos: no se ha guardado nada");
}

void TDocumento::SetFirma(std::unique_ptr<TPicture> p) { Firma = std::move(p); }

void TDocumento::SetTicketBai(std::unique_ptr<TTicketBai> t) { TicketBai = std::move(t); }

TTicketBai& TDocumento::CrearTicketBai(int32_t id) {
  TicketBai = std::make_unique<TTicketBai>();
  // Only the record gets the id; TicketBaiId, which GuardarTicketBaiIdFactura stores, has to be
  // set separately.
  TicketBai->Id = id;
  return *TicketBai;
}

void TDocumento::Guardar(TIBSQL& sql) {
  TIBQuery query(sql.Database(), sql.Transaction());
  CalcularTotales(query);
  if (Nuevo) Insertar(sql);
  else Actualizar(sql);
}

void TDocumento::LimpiarFirma() {
  Firma.reset();
  FechaFirma = 0;
}

void TDocumento::CargarFirma(TDataSet& ds, const std::string& campoImagen, const std::string& campoFecha) {
  if (TField* f = ds.FindField(campoImagen)) {
    if (!f->IsNull()) {
      std::istringstream in(f->AsBytes());
      std::unique_ptr<TPicture> leida = CargarImagenDeStream(in);
      // An existing picture is overwritten in place, so a pointer got from GetFirma stays valid
      // after a reload; a NULL picture does end it.
      if (!Firma) Firma = std::make_unique<TPicture>();
      *Firma = *leida;
    } else {
      Firma.reset();
    }
  }
  if (TField* f = ds.FindField(campoFecha)) {
    if (!f->IsNull()) FechaFirma = f->AsDateTime();
  }
}

void TDocumento::GuardarFirma(TIBSQL& sql, const std::string& paramImagen, const std::string& paramFecha) {
  if (Firma) sql.ParamByName(paramImagen).SetBlob(Firma->Bytes());
  else sql.ParamByName(paramImagen).Clear();
  // A value with a time but no day, such as 0.75, truncates to 0 and is stored as NULL.
  if (std::trunc(FechaFirma.Val) <= 0) sql.ParamByName(paramFecha).Clear();
  else sql.ParamByName(paramFecha).SetDateTime(FechaFirma);
}

int TDocumento::GuardarTicketBaiId(TIBSQL&) { return 0; }

int TDocumento::GuardarTicketBaiIdFactura(TIBSQL& sql, TLibroFacturas libro) {
  if (libro == TLibroFacturas::Ventas) {
    SetSQL(sql, {"UPDATE FACTURA SET TICKETBAI_ID = :TICKETBAI_ID WHERE FACTURA_ = :FACTURA_ AND SERIE_ = :SERIE_"});
    sql.ParamByName("SERIE_").SetInteger(Serie->GetSerie());
  } else {
    SetSQL(sql, {"UPDATE FACTURACOMPRA SET TICKETBAI_ID = :TICKETBAI_ID WHERE FACTURA_ = :FACTURA_ AND "
                 "SERIEFAC_ = :SERIEFAC_"});
    sql.ParamByName("SERIEFAC_").SetInteger(Serie->GetSerie());
  }
  // Both statements share these two names; only the series parameter differs between the books.
  BindParams(sql, {{"TICKETBAI_ID", TicketBaiId}, {"FACTURA_", Numero}});
  return ExecSQL(sql);
}

int TDocumento::CalcularPuntosFidelizacion(TIBQuery&, TTarjetaFidelizacion&) { return 0; }
