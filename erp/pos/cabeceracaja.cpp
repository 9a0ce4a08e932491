/*
 * Copies the header columns of a till document between a row and the objects the document embeds.
 * Leer fills those objects directly and expects every column, while Enlazar prepares one full set
 * of values and lets EnlazarPresentes drop the ones a statement does not name. That way statements
 * with different column sets share one list.
 */
#include "erp/pos/cabeceracaja.h"

#include "erp/articles/almacen.h"
#include "erp/masters/importesfp.h"
#include "erp/pos/caja.h"
#include "erp/pos/documentocaja.h"
#include "erp/pos/localizador.h"
#include "erp/pos/turno.h"
#include "foundation/serie.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/formats.h"

namespace cabeceracaja {

// Sets codes and a few texts on the embedded objects without loading their own rows. Values are
// assigned one by one, so when a missing column raises, those before it have already changed.
void Leer(TDocumentoCaja& doc, TDataSet& ds, bool conSerie) {
  TTurno& turno = doc.GetTurno();
  TCaja& caja = turno.GetCaja();
  TLocalizador& localizador = doc.GetLocalizador();
  turno.SetCodigo(ds.FieldByName("TURNO").AsInteger());
  doc.GetVendedor().SetVendedor(ds.FieldByName("VENDEDOR_").AsString());
  doc.GetVendedor().SetNombre(ds.FieldByName("NOMVENDEDOR").AsString());
  caja.SetCodigo(ds.FieldByName("CAJA_").AsInteger());
  caja.GetAlmacen().SetCodigo(ds.FieldByName("ALMACEN_").AsString());
  // With `conSerie` false the SERIE_ field is not looked up, so the row may lack it and the till
  // keeps its series.
  if (conSerie) caja.GetSerie().SetSerie(ds.FieldByName("SERIE_").AsInteger());
  turno.SetFechaApertura(ds.FieldByName("FECHA_APERTURA").AsDateTime());
  doc.GetClienteDocumento().SetCliente(ds.FieldByName("CLIENTE_").AsInteger());
  localizador.SetCodigo(ds.FieldByName("LOCALIZADOR").AsString());
  localizador.SetTipo(ds.FieldByName("TIPOLOCALIZADOR").AsString());
  localizador.SetNComensales(ds.FieldByName("NCOMENSALES").AsInteger());
}

// The seller's code comes from the argument and the name from the document, so the caller keeps
// the two in step. Every value is computed before the filtering, so GetFormasPago() must not be
// null even for a statement without OTRASFP.
void Enlazar(TDocumentoCaja& doc, TIBCustomSQL& s, const std::string& vendedor) {
  const TCaja& caja = doc.GetTurno().GetCaja();
  const TLocalizador& localizador = doc.GetLocalizador();
  // An empty code voids the whole table position: with 4 diners and no code, NCOMENSALES is still
  // NULL.
  const bool sinLocalizador = localizador.GetCodigo().empty();
  // A card number of only spaces counts as none; any other is bound untrimmed.
  const bool sinTarjeta = Trim(doc.GetNumeroTarjeta()).empty();
  EnlazarPresentes(s, {{"CAJA_", caja.GetCodigo()},
                       {"TURNO", doc.GetTurno().GetCodigo()},
                       {"VENDEDOR_", vendedor},
                       {"NOMVENDEDOR", doc.GetVendedor().GetNombre()},
                       {"ALMACEN_", caja.GetAlmacen().GetCodigo()},
                       {"SERIE_", caja.GetSerie().GetSerie()},
                       {"FECHA_APERTURA", SqlTimeStamp{doc.GetTurno().GetFechaApertura()}},
                       {"CLIENTE_", doc.GetClienteDocumento().GetCliente()},
                       SqlNullIf(sinLocalizador, "LOCALIZADOR", localizador.GetCodigo()),
                       SqlNullIf(sinLocalizador, "TIPOLOCALIZADOR", localizador.GetTipo()),
                       SqlNullIf(sinLocalizador, "NCOMENSALES", localizador.GetNComensales()),
                       {"NOMCLI", doc.GetClienteDocumento().NOMBRE},
                       {"OTRASFP", doc.GetFormasPago()->GetTotal()},
                       SqlNullIf(sinTarjeta, "TFIDE_NUMERO_", doc.GetNumeroTarjeta()),
                       SqlNullIf(sinTarjeta, "TFIDE_MOV_PUNTOS", doc.GetMovimientoPuntos())});
}

// FindParam yields null for an unknown name where ParamByName would raise, so a misspelled name is
// skipped silently and its parameter stays unset.
void EnlazarPresentes(TIBCustomSQL& s, std::initializer_list<SqlParam> valores) {
  for (const SqlParam& p : valores)
    if (s.FindParam(std::string(p.Name()))) p.ApplyTo(s);
}

}  // namespace cabeceracaja
