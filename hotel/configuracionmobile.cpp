/*
 * Reads hotel options from CONFIG with one statement per option, all run in turn on the caller's
 * single query. Valor opens, reads and closes for the plain text options, and EsTrue turns such a
 * text into a flag. The VAT option and the rate list open the query themselves, so each must close
 * it before the next statement reuses it.
 */
#include "hotel/configuracionmobile.h"

#include "platform/db/ibx.h"
#include "platform/db/statement.h"

namespace {

// OPTIONVALUE of the first row of `lineas`; none without a row.
std::optional<std::string> Valor(TIBQuery& q, SqlLines lineas) {
  OpenSQL(q, lineas);
  std::optional<std::string> valor;
  if (!q.Eof()) valor = q.FieldByName("OPTIONVALUE").AsString();
  q.Close();
  return valor;
}

// Keeps three outcomes apart: no row stays empty, "TRUE" gives true, and other text, "true" or "S"
// included, gives false.
std::optional<bool> EsTrue(const std::optional<std::string>& valor) {
  if (!valor) return std::nullopt;
  return *valor == "TRUE";
}

}  // namespace

TConfiguracionMobile TConfiguracionMobile::Leer(TIBQuery& q) {
  TConfiguracionMobile c;
  c.regimenDefecto =
      Valor(q, {"SELECT r.OPTIONNAME, r.OPTIONVALUE", "FROM CONFIG r", "WHERE UPPER(OPTIONNAME)='REGIMENDEFECTO'"});
  // The left join keeps the CONFIG row when its value matches no VAT code, so hayIvaEstancia can
  // be true while ivaEstancia stays empty.
  OpenSQL(q, {"SELECT r.OPTIONNAME, r.OPTIONVALUE,IVA.IVA", "FROM CONFIG r",
              "LEFT JOIN IVA IVA ON R.OPTIONVALUE=IVA.IVA_", "WHERE UPPER(OPTIONNAME)='IVAESTANCIA'"});
  c.hayIvaEstancia = !q.Eof();
  if (c.hayIvaEstancia && !q.FieldByName("IVA").IsNull()) c.ivaEstancia = q.FieldByName("IVA").AsFloat();
  q.Close();
  c.permitirIncumplir = EsTrue(Valor(
      q, {"SELECT r.OPTIONNAME, r.OPTIONVALUE", "FROM CONFIG r", "WHERE UPPER(OPTIONNAME)='PERMITIRINCUMPLIRTARIFA'"}));
  c.conceptoCobro = Valor(q, {"SELECT r.OPTIONNAME, r.OPTIONVALUE", "FROM CONFIG r",
                              "WHERE UPPER(OPTIONNAME)='CONCEPTOCOBRO' and UPPER(SECTION)='VENTAS'"});
  c.channelActivo = EsTrue(Valor(q, {"SELECT r.OPTIONNAME,r.OPTIONVALUE", "FROM CONFIG r",
                                     "WHERE UPPER(OPTIONNAME)='CHANNELMANAGERACTIVO' and UPPER(SECTION)='CORVANA'"}));
  c.incrementarDisponibilidad =
      Valor(q, {"SELECT r.OPTIONNAME,r.OPTIONVALUE", "FROM CONFIG r",
                "WHERE UPPER(OPTIONNAME)='INCREMENTARDISPONIBILIDAD' and UPPER(SECTION)='CHANNELMANAGER'"});
  OpenSQL(q, {"SELECT TARIFAHOTEL_ FROM TARIFA_HOTEL"});
  for (; !q.Eof(); q.Next()) c.tarifas.push_back(q.FieldByName("TARIFAHOTEL_").AsString());
  q.Close();
  return c;
}

std::optional<std::string> EstadoReservaMobile(TIBQuery& q) {
  // Unlike the lookups in Leer, this one compares names without UPPER, so the stored case must
  // match exactly.
  return Valor(
      q, {"SELECT r.OPTIONVALUE", "FROM CONFIG r", "where SECTION='CorvanaWS' and OPTIONNAME='EstadoResHotelMobile'"});
}
