#include "erp/documents/documentoalmacen.h"

#include <algorithm>
#include <climits>

#include "foundation/serie.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

const TLadoAlmacen kLadoSalida{
    "SALIDAALMACEN",
    "LINEASALIDA",
    "VAL_PROP_LIN_SAL",
    "REFERENCIASSALIDA",
    "S",
    "SELECT numerosalida_ FROM salidaalmacen WHERE tipo_=:tipo_ AND serie_=:serie_ AND numerosalida_ >= :ini "
    "ORDER BY numerosalida_ ASC;",
    true,
    true,
    TSerie::SigPresupuestoVenta,
    TSerie::SigPedidoVenta,
    TSerie::SigAlbaranVenta,
    TSerie::IniAlbaranVenta};

const TLadoAlmacen kLadoEntrada{
    "ENTRADAALMACEN",
    "LINEAENTRADA",
    "VAL_PROP_LIN_ENT",
    "REFERENCIASENTRADA",
    "E",
    "SELECT numeroentrada_ FROM entradaalmacen WHERE tipo_=:tipo_ and serie_=:serie_ AND numeroentrada_ >= :ini "
    "ORDER BY numeroentrada_ ASC;",
    false,
    false,
    TSerie::SigPresupuestoCompra,
    TSerie::SigPedidoCompra,
    TSerie::SigAlbaranCompra,
    TSerie::IniAlbaranCompra};

namespace {

int32_t InicioNumeracion(const TLadoAlmacen& lado, int32_t tipo, const TSerie& serie) {
  auto contador = [&](int c) { return serie.GetContador(TSerie::Contador(c)); };
  switch (tipo) {
    case 8: return contador(lado.presupuesto);
    case 9: return contador(lado.pedido);
    case 10: return std::max(contador(lado.albaran), contador(lado.iniAlbaran));
    case 20: return contador(TSerie::SigParteTransferencia);
    case 21: return contador(TSerie::SigParteInventario);
    case 22: return contador(TSerie::SigParteFabricacion);
    default: return 1;
  }
}

}  // namespace

int32_t SiguienteNumeroAlmacen(TIBQuery& query, const TLadoAlmacen& lado, int32_t tipo, const TSerie& serie) {
  const int32_t inicio = InicioNumeracion(lado, tipo, serie);
  return FirstFreeNumber(query, {lado.siguienteLibre}, {{"tipo_", tipo}, {"serie_", serie.GetSerie()}, {"ini", inicio}},
                         INT_MAX, inicio);
}

int EliminarLineasAlmacen(TIBSQL& sql, const TLadoAlmacen& lado, const TClaveDocumento& clave) {
  const SqlParams params{{"NUMERO_", clave.numero}, {"SERIE_", clave.serie}, {"TIPO_", clave.tipo}};
  ExecSQL(sql, {std::string("DELETE FROM INTST_DECLARACION WHERE ES = '") + lado.es +
                "' AND NUMERO_ = :NUMERO_ AND SERIE_ = :SERIE_ AND TIPO_ = :TIPO_"},
          params);
  return ExecSQL(sql, {std::string("DELETE FROM ") + lado.lineas +
                       " WHERE NUMERO_ = :NUMERO_ AND SERIE_ = :SERIE_ AND TIPO_ = :TIPO_"},
                 params);
}
