/*
 * Keeps a purchase quotation as a purchase note of type 8 and adds its own columns with a second
 * update of the same ENTRADAALMACEN row. Insertar and Actualizar let the note write first and go
 * on to GuardarPropuesta only if it did not return 0. Loading runs in the same order, the note's
 * part and then the quotation's. Pedido follows from the lines and is recalculated before saving
 * and after loading them.
 */
#include "erp/documents/propuestacompra.h"

#include "erp/articles/almacen.h"
#include "erp/articles/posibleproveedor.h"
#include "erp/articles/proveedor.h"
#include "foundation/serie.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/notifier.h"

TPropuestaCompra::TPropuestaCompra()
    : TAlbaranCompra(8, "TPropuestaCompra", "Presupuesto de Compra"),
      posibleProveedor_(std::make_unique<TPosibleProveedor>()) {}

TPropuestaCompra::~TPropuestaCompra() = default;

int TPropuestaCompra::GuardarPropuesta(TIBSQL& sql, int16_t estado) {
  Pedido = GetEstadoPedido();
  const std::string& posible = posibleProveedor_->Codigo;
  // A prospect takes precedence: with a prospect code NOMPROVEEDOR gets the prospect's name, and
  // with an empty code the supplier's.
  const std::string& nombre = posible.empty() ? GetProveedor().GetNombre() : posibleProveedor_->Nombre;
  // Dates are tested by their whole days, so 0.75 converts to 0 and is stored as NULL. The row
  // must already exist, because this is only an update.
  return ExecSQL(sql,
                 {"UPDATE ENTRADAALMACEN SET ",
                  "FECHAVIGENCIA =:FECHAVIGENCIA , FECHARECEPCION =:FECHARECEPCION, ESTADOPROPUESTA=:ESTADOPROPUESTA, "
                  "PEDIDO=:PEDIDO, POSIBLEPROVEEDOR_=:POSIBLEPROVEEDOR_, FINALIZADO=:FINALIZADO, "
                  "NOMPROVEEDOR=:NOMPROVEEDOR",
                  "WHERE NUMEROENTRADA_ =:NUMEROENTRADA_ AND SERIE_ =:SERIE_ AND TIPO_ =:TIPO_"},
                 {{"NUMEROENTRADA_", Numero},
                  {"SERIE_", GetSerie()->GetSerie()},
                  {"TIPO_", int32_t(8)},
                  SqlNullIf(int(FECHAVIGENCIA.Val) == 0, "FECHAVIGENCIA", SqlTimeStamp{FECHAVIGENCIA}),
                  SqlNullIf(int(FECHARECEPCION.Val) == 0, "FECHARECEPCION", SqlTimeStamp{FECHARECEPCION}),
                  {"PEDIDO", Pedido},
                  {"ESTADOPROPUESTA", int32_t(estado)},
                  {"POSIBLEPROVEEDOR_", posible},
                  {"NOMPROVEEDOR", nombre},
                  {"FINALIZADO", YesNo(FINALIZADO)}});
}

int TPropuestaCompra::Insertar(TIBSQL& sql) {
  TIBQuery consulta(sql.Database(), sql.Transaction());
  // Comes before the numbering so that a missing warehouse raises while the series counter is
  // still unchanged.
  if (GetAlmacen().Consultar(consulta) == 0)
    throw Exception("\xC2\xA1"
                    "El almac\xC3\xA9n indicado no existe!");
  const bool numerado = Numero == 0;
  if (numerado) {
    TSerie& serie = *GetSerie();
    // The series keeps the next number to give: with 17 free, 18 is stored and Numero becomes 17.
    serie.ActualizarSiguientePresupuestoCompra(sql, SiguienteNumeroLibre(consulta) + 1);
    Numero = serie.GetContador(TSerie::SigPresupuestoCompra) - 1;
  }
  // After the counter moved, a refused note leaves a write to roll back.
  if (TAlbaranCompra::Insertar(sql) == 0) {
    if (numerado) throw Exception(GetRechazo());
    // The number was set beforehand and the counter did not move, so a plain 0 is enough and the
    // caller need not roll back for it.
    return 0;
  }
  try {
    return GuardarPropuesta(sql, ESTADOPROPUESTA);
  } catch (const Exception& e) {
    ShowMessage("Save - Propuesta: \n\n" + e.Message());
    throw;
  }
}

int TPropuestaCompra::Actualizar(TIBSQL& sql) {
  // A refused update wrote nothing: neither does the quotation.
  if (TAlbaranCompra::Actualizar(sql) == 0) return 0;
  try {
    Pedido = GetEstadoPedido();
    // Only a Pedido of 1 changes the state; with another value the held state is stored as it is.
    // Nothing here takes a state of 1 back when Pedido later changes.
    if (Pedido == 1) ESTADOPROPUESTA = 1;
    return GuardarPropuesta(sql, ESTADOPROPUESTA);
  } catch (const Exception& e) {
    ShowMessage("Update - Propuesta: \n\n" + e.Message());
    throw;
  }
}

int TPropuestaCompra::CargarDeDataSet(TIBQuery& ds) {
  TAlbaranCompra::CargarDeDataSet(ds);
  LeerConConsulta(ds, true, [&](TIBQuery& consulta) {
    FECHARECEPCION = ds.FieldByName("FECHARECEPCION").AsDateTime();
    FECHAVIGENCIA = ds.FieldByName("FECHAVIGENCIA").AsDateTime();
    ESTADOPROPUESTA = int16_t(ds.FieldByName("ESTADOPROPUESTA").AsInteger());
    Pedido = ds.FieldByName("PEDIDO").AsInteger();
    posibleProveedor_->SetCodigo(ds.FieldByName("POSIBLEPROVEEDOR_").AsString());
    // Looks the prospect up by the code set just above, using the helper query so that ds keeps
    // its row for the fields still to be read.
    posibleProveedor_->Consultar(consulta);
    FINALIZADO = ds.FieldByName("FINALIZADO").AsString() == "S";
  });
  return 0;
}

int TPropuestaCompra::CargarCabecera(TIBQuery& query) {
  return CargarCabeceraPrevia(query, "ESTADOPROPUESTA", ESTADOPROPUESTA);
}

int TPropuestaCompra::CargarLineas(TIBQuery& query) {
  const int filas = TAlbaranCompra::CargarLineas(query);
  // Derived from the lines just loaded, so it has to follow the base call.
  Pedido = GetEstadoPedido();
  return filas;
}
