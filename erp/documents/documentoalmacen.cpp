#include "erp/documents/documentoalmacen.h"

#include <algorithm>
#include <climits>
#include <string>

#include "erp/articles/almacen.h"
#include "erp/documents/lineaalmacen.h"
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

namespace {

// A table whose rows hang on one line of a document: the columns that name
// the document and the line, and a fixed condition of the side.
struct Dependiente {
  std::string tabla;
  const char* tipo;
  const char* serie;
  const char* numero;
  const char* linea;
  std::string condicion;
};

// Every row keyed by a line of the side: the line itself, its Intrastat row
// (when `conIntrastat`), variant values, e-invoice row and references, those
// the line holds and those other lines hold of it.
std::vector<Dependiente> Dependientes(const TLadoAlmacen& lado, bool conIntrastat) {
  const std::string es = lado.es;
  std::vector<Dependiente> d;
  d.push_back({lado.lineas, "TIPO_", "SERIE_", "NUMERO_", "NUM_LIN", ""});
  if (conIntrastat) d.push_back({"INTST_DECLARACION", "TIPO_", "SERIE_", "NUMERO_", "NUM_LIN", " AND ES='" + es + "'"});
  d.push_back({lado.valoresProp, "TIPO_", "SERIE_", "NUMERO_", "NUM_LIN", ""});
  if (lado.datosFACe) d.push_back({"FACE_AMP_LIN_FAC", "TIPO_", "SERIE_", "NUMERO_", "NUM_LIN", ""});
  d.push_back({lado.referencias, "TIPO_", "SERIE_", "NUMERO_", "NUM_LIN", ""});
  for (const char* tabla : {kLadoSalida.referencias, kLadoEntrada.referencias})
    d.push_back({tabla, "TIPO_REF", "SERIE_REF", "NUMERO_REF", "NUM_LIN_REF", " AND ES_REF='" + es + "'"});
  return d;
}

// " WHERE <type>=:TIPO_ AND ... AND <line> " for the table's columns.
std::string Donde(const Dependiente& d) {
  return std::string(" WHERE ") + d.tipo + "=:TIPO_ AND " + d.serie + "=:SERIE_ AND " + d.numero + "=:NUMERO_" +
         d.condicion + " AND " + d.linea;
}

// Deletes the rows of the lines numbered desde..hasta.
void Borrar(TIBSQL& sql, const Dependiente& d, const TClaveDocumento& k, int64_t desde, int64_t hasta) {
  if (desde > hasta) return;
  ExecSQL(sql, {"DELETE FROM " + d.tabla + Donde(d) + " BETWEEN :DESDE AND :HASTA"},
          {{"TIPO_", k.tipo}, {"SERIE_", k.serie}, {"NUMERO_", k.numero},
           {"DESDE", int32_t(std::max<int64_t>(desde, INT_MIN))}, {"HASTA", int32_t(std::min<int64_t>(hasta, INT_MAX))}});
}

// Moves the rows of line `de` to line `a`.
void Mover(TIBSQL& sql, const Dependiente& d, const TClaveDocumento& k, int32_t de, int32_t a) {
  ExecSQL(sql, {"UPDATE " + d.tabla + " SET " + d.linea + "=:NUEVA" + Donde(d) + "=:VIEJA"},
          {{"NUEVA", a}, {"TIPO_", k.tipo}, {"SERIE_", k.serie}, {"NUMERO_", k.numero}, {"VIEJA", de}});
}

// Each stored line's rows to its new position. In ascending order when no
// line moves up and the stored positions keep their order (every target is
// free by then); otherwise through positions below -1 first.
void Renumerar(TIBSQL& sql, const std::vector<Dependiente>& deps, const TClaveDocumento& k,
               const std::vector<int32_t>& viejas) {
  bool enOrden = true;
  int32_t anterior = -1;
  for (int32_t i = 0; i < int32_t(viejas.size()); ++i) {
    if (viejas[i] < 0) continue;
    if (viejas[i] < i || viejas[i] <= anterior) enOrden = false;
    anterior = viejas[i];
  }
  auto moverTodas = [&](auto de, auto a) {
    for (int32_t i = 0; i < int32_t(viejas.size()); ++i)
      if (viejas[i] >= 0 && viejas[i] != i)
        for (const Dependiente& d : deps) Mover(sql, d, k, de(i), a(i));
  };
  auto vieja = [&](int32_t i) { return viejas[i]; };
  auto nueva = [](int32_t i) { return i; };
  auto aparte = [](int32_t i) { return -2 - i; };
  if (enOrden) {
    moverTodas(vieja, nueva);
  } else {
    moverTodas(vieja, aparte);
    moverTodas(aparte, nueva);
  }
}

// Each line's position, warehouse and (empty) row write.
void NumerarLineas(TIBSQL& sql, TLineasAlmacen& lineas, const TAlmacen& almacen, TIBQuery* consulta) {
  for (int32_t i = 0; i < int32_t(lineas.size()); ++i) {
    TLineaAlmacen& l = *lineas[size_t(i)];
    l.SetNumLin(i);
    l.GetAlmacen().Copiar(almacen);
    if (consulta && l.Cargar(*consulta))
      l.ActualizarLinea(sql);
    else
      l.InsertarLinea(sql);
  }
}

int EstadoDe(const TLineasAlmacen& lineas, int32_t TLineaAlmacen::*estado) {
  bool ninguna = true, todas = true;
  for (const auto& l : lineas) {
    if ((*l).*estado != 0) ninguna = false;
    if ((*l).*estado != 1) todas = false;
  }
  return ninguna ? 0 : todas ? 1 : 2;
}

}  // namespace

int InsertarLineasAlmacen(TIBSQL& sql, TLineasAlmacen& lineas, const TAlmacen& almacen) {
  NumerarLineas(sql, lineas, almacen, nullptr);
  return int(lineas.size());
}

int ActualizarLineasAlmacen(TIBSQL& sql, const TLadoAlmacen& lado, const TClaveDocumento& clave,
                            TLineasAlmacen& lineas, const TAlmacen& almacen) {
  std::vector<int32_t> viejas;
  for (const auto& l : lineas) viejas.push_back(l->NUM_LIN_ART);
  std::vector<int32_t> actuales = viejas;
  std::sort(actuales.begin(), actuales.end());
  actuales.erase(std::unique(actuales.begin(), actuales.end()), actuales.end());

  const std::vector<Dependiente> deps = Dependientes(lado, !lineas.empty() || lado.intrastatSinLineas);
  for (const Dependiente& d : deps) {
    int64_t desde = INT_MIN;
    for (int32_t p : actuales) {
      Borrar(sql, d, clave, desde, int64_t(p) - 1);
      desde = int64_t(p) + 1;
    }
    Borrar(sql, d, clave, desde, INT_MAX);
  }
  Renumerar(sql, deps, clave, viejas);

  TIBQuery consulta(sql.Database(), sql.Transaction());
  NumerarLineas(sql, lineas, almacen, &consulta);
  return int(lineas.size());
}

void CopiarLineas(const TLineasAlmacen& origen, TLineasAlmacen& destino,
                  const std::function<void(TLineaAlmacen&)>& enlazar) {
  destino.clear();
  for (const auto& l : origen) {
    auto copia = std::make_unique<TLineaAlmacen>();
    copia->Copiar(*l);
    enlazar(*copia);
    destino.push_back(std::move(copia));
  }
}

int EstadoServido(const TLineasAlmacen& lineas) { return EstadoDe(lineas, &TLineaAlmacen::SERVIDO); }
int EstadoPedido(const TLineasAlmacen& lineas) { return EstadoDe(lineas, &TLineaAlmacen::PEDIDO); }

int EstadoCompra(const TLineasAlmacen& lineas) {
  bool todas = true, alguna = false;
  for (const auto& l : lineas) {
    if (l->COMPRADO != 2) todas = false;
    if (l->COMPRADO == 1) alguna = true;
  }
  return todas ? 2 : alguna ? 1 : 0;
}
