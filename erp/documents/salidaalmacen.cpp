/*
 * Gives an outgoing document a customer of its own, links its lines back to it and copies one
 * document into another. Most of the work is left to the stock base; this class adds the customer
 * and a few header fields.
 */
#include "erp/documents/salidaalmacen.h"

#include "customers/cliente.h"
#include "erp/documents/documentoalmacen.h"
#include "erp/documents/lineaalmacen.h"
#include "erp/documents/vtoanticipo.h"
#include "foundation/serie.h"
#include "platform/db/statement.h"

TSalidaAlmacen::TSalidaAlmacen()
    : TDocumentoAnticipos(kLadoSalida, "TSalidaAlmacen"), cliente_(std::make_unique<TCliente>()) {
  // The base gets a plain pointer while cliente_ keeps ownership. Copiar fills this same object
  // instead of replacing it, so the pointer stays valid.
  Cliente = cliente_.get();
}

TSalidaAlmacen::~TSalidaAlmacen() = default;

void TSalidaAlmacen::EnlazarLinea(TLineaAlmacen& linea) { linea.SetSalidaAlmacen(this); }

int TSalidaAlmacen::GuardarEnviadoEmail(TIBSQL& sql) {
  return ExecSQL(sql,
                 {"UPDATE SALIDAALMACEN SET ENVIADO_EMAIL=:ENVIADO_EMAIL WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND "
                  "NUMEROSALIDA_=:NUMEROSALIDA_"},
                 {{"ENVIADO_EMAIL", EnviadoEmail ? "S" : "N"},
                  {"TIPO_", Tipo},
                  {"SERIE_", GetSerie()->GetSerie()},
                  {"NUMEROSALIDA_", Numero}});
}

// Worked out from the lines at each call, not held.
int TSalidaAlmacen::GetEstadoCompra() const { return EstadoCompra(LineasStock()); }

TSalidaAlmacen& TSalidaAlmacen::Copiar(const TSalidaAlmacen& o) {
  cliente_->Copiar(*o.cliente_);
  CopiarStock(o);
  NOMCLI = o.NOMCLI;
  OBSERVACIONES = o.OBSERVACIONES;
  return *this;
}
