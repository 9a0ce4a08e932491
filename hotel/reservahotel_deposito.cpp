// A reservation's deposits: the payment gateway's look-up by the tail of its
// locator and the advance it takes, the deposit total they make, and the
// stored deposits a client sends back.
#include <cmath>
#include <vector>

#include "erp/documents/vtoanticipo.h"
#include "foundation/serie.h"
#include "hotel/reservahotel.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"

// Finds a reservation's key in the database and keeps its deposits in memory, writing nothing
// itself. The look-up sets only type, series and number; the other members keep their values. The
// deposit methods share Depositos and TOTAL_DEPOSITO, which is recomputed through SumaDepositos
// instead of being adjusted by differences. Matching against stored deposits changes entries of
// Depositos but leaves TOTAL_DEPOSITO alone.
bool TReservaHotel::CargarPorColaLocalizador(TIBQuery& query, const std::string& letra, const std::string& cola,
                                             bool larga) {
  // The start position counts back from the end: a 20-character locator is read from 10 (last 11
  // characters) or from 14 (last 7). maxvalue keeps the start at 1 for shorter locators, which are
  // then compared whole.
  const char* const donde =
      larga ? "WHERE SUBSTRING(LOCALIZADOR_ from 1 for 1)=:LOCALIZADOR and SUBSTRING(LOCALIZADOR_ from "
              "maxvalue(char_length(localizador_)-10, 1) for char_length(localizador_))=:LOCALIZADOR2"
            : "WHERE SUBSTRING(LOCALIZADOR_ from 1 for 1)=:LOCALIZADOR and SUBSTRING(LOCALIZADOR_ from "
              "maxvalue(char_length(localizador_)-6, 1) for char_length(localizador_))=:LOCALIZADOR2";
  OpenSQL(query, {"SELECT TIPO_, SERIE_, RESERVAHOTEL_ FROM RESERVA_HOTEL", donde},
          {{"LOCALIZADOR", letra}, {"LOCALIZADOR2", cola}});
  const bool hay = !query.Eof();
  if (hay) {
    SetTipo(query.FieldByName("TIPO_").AsInteger());
    Serie->SetSerie(query.FieldByName("SERIE_").AsInteger());
    Numero = query.FieldByName("RESERVAHOTEL_").AsInteger();
  }
  query.Close();
  return hay;
}

void TReservaHotel::AnadirDeposito(double importe, int32_t concepto, TDateTime fecha) {
  // Checked first, so a refusal leaves the list and the total unchanged.
  if (concepto == 0) throw Exception("No se ha configurado concepto de cobro por defecto en configuración.");
  auto deposito = std::make_unique<TVtoAnticipoCobro>();
  deposito->Reserva = this;
  deposito->Fecha = fecha;
  deposito->Importe = importe;
  deposito->ConceptoCartera = concepto;
  Depositos.push_back(std::move(deposito));
  TOTAL_DEPOSITO = SumaDepositos();
}

double TReservaHotel::SumaDepositos() const {
  double suma = 0;
  for (const auto& d : Depositos) suma += d->Importe;
  return suma;
}

void TReservaHotel::TotalDepositoDeDepositos(std::optional<double> indicado) {
  const double suma = SumaDepositos();
  // Compares whole cents: 30.004 against 30.00 passes, 30.01 throws before the total changes.
  // Without an indicated total there is nothing to check.
  if (indicado && std::round(*indicado * 100) != std::round(suma * 100))
    throw Exception("El depósito indicado (" + FormatFloat("0.00", *indicado) +
                    ") no coincide con la suma de sus depósitos (" + FormatFloat("0.00", suma) + ").");
  TOTAL_DEPOSITO = suma;
}

void TReservaHotel::ReconocerDepositosGuardados(const std::vector<std::unique_ptr<TVtoAnticipoCobro>>& guardados) {
  const auto centimos = [](double importe) { return std::llround(importe * 100); };
  // A stored deposit is claimed at most once, so two identical incoming deposits cannot both take
  // the same one.
  std::vector<bool> tomado(guardados.size(), false);
  for (const auto& deposito : Depositos) {
    if (deposito->Vencimiento > 0) continue;
    for (size_t i = 0; i < guardados.size(); ++i) {
      const TVtoAnticipoCobro& guardado = *guardados[i];
      if (tomado[i] || guardado.Vencimiento != deposito->ConceptoCartera ||
          centimos(guardado.Importe) != centimos(deposito->Importe) ||
          guardado.Fecha.DatePart().Val != deposito->Fecha.DatePart().Val)
        continue;
      deposito->Copiar(guardado);
      // Set after the copy, so the deposit points to this reservation whatever Copiar brought
      // over.
      deposito->Reserva = this;
      tomado[i] = true;
      break;
    }
  }
}
