/*
 * Reads, writes, copies and clears one row of the SERIE table, and advances its document counters
 * one column at a time. Three tables of names tie the enums to the columns, and a single column
 * list generates both the INSERT and the UPDATE, whose parameters one shared binder fills by name.
 * Loading is the counterpart: it goes from required columns to optional ones, so datasets from
 * older schemas still load. Counter writers bypass the full-row path: they update a single column
 * on the caller's statement and then bring the copy in memory into line.
 */
#include "foundation/serie.h"

#include <vector>

#include "foundation/geografia.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/notifier.h"

namespace {

// Indexed by Contador, so the order must match the enum exactly: position 18 is SigMovimientoCaja
// and holds SIGMOVIMIENTOCAJA. A name out of place makes a counter read and write another
// counter's column without any compile error, and a name left out leaves a null pointer at the
// end.
const char* const kContadores[TSerie::NumContadores] = {
    "SIGUIENTETICKET",    "SIGUIENTEFACTURA",      "SIGFACTURACOMPRA",    "SIGALBARANVENTA",      "SIGALBARANCOMPRA",
    "SIGPEDIDOVENTA",     "SIGPEDIDOCOMPRA",       "SIGPRESUPUESTOVENTA", "SIGPRESUPUESTOCOMPRA", "SIGPARTEENTRADA",
    "SIGPARTESALIDA",     "SIGPARTETRANSFERENCIA", "SIGPARTEINVENTARIO",  "SIGPARTEFABRICACION",  "INIFACTURAVENTA",
    "INIFACTURACOMPRA",   "INIALBARANVENTA",       "INIALBARANCOMPRA",    "SIGMOVIMIENTOCAJA",    "SIGNUMCOMANDA",
    "SIGORDENREPARACION", "INIPEDIDOCLI",          "INIPEDIDOCOM",        "INIOFERTACOM",         "INIOFERTACLI",
    "SIGRESERVAHOTEL",    "INIRESERVAHOTEL"};

// Indexed by Informe and in the order of that enum. Each entry is the common tail of two column
// names, so renaming one changes both the format and the printer column.
const char* const kInformes[TSerie::NumInformes] = {"AlbaranVenta",       "AlbaranCompra",    "FacturaVenta",
                                                    "FacturaCompra",      "ParteInventario",  "ParteSalida",
                                                    "ParteEntrada",       "PedidoProveedor",  "PedidoCliente",
                                                    "PresupuestoVenta",   "PropuestaCompra",  "ParteTransferencia",
                                                    "FormulaFabricacion", "ParteFabricacion", "OrdenReparacion",
                                                    "UdsClienteArticulo", "Recibo",           "Pagare",
                                                    "ReservaHotel",       "CartaBienvenida"};

// The 16 kinds of document whose format and printer are read and written as
// one block (in this order: the formats, then the printers).
constexpr int kInformesBloque = TSerie::UdsClienteArticulo + 1;

// Counters stored by Insertar/Actualizar, in the order of the column list up
// to INIOFERTACOM.
const TSerie::Contador kContadoresFila[] = {
    TSerie::SiguienteTicket,      TSerie::SiguienteFactura,    TSerie::SigFacturaCompra, TSerie::SigAlbaranVenta,
    TSerie::SigAlbaranCompra,     TSerie::SigPedidoVenta,      TSerie::SigPedidoCompra,  TSerie::SigPresupuestoVenta,
    TSerie::SigPresupuestoCompra, TSerie::SigParteEntrada,     TSerie::SigParteSalida,   TSerie::SigParteTransferencia,
    TSerie::SigParteInventario,   TSerie::SigParteFabricacion, TSerie::IniFacturaVenta,  TSerie::IniFacturaCompra,
    TSerie::IniAlbaranVenta,      TSerie::IniAlbaranCompra,    TSerie::IniPedidoCli,     TSerie::IniPedidoCom,
    TSerie::IniOfertaCli,         TSerie::IniOfertaCom};

// Every stored column of a series, in the order of its INSERT. SIGMOVIMIENTOCAJA
// is not among them: only its own writer stores it.
const std::vector<std::string>& ColumnasFila() {
  // Built once, on the first call, and shared from then on. The list comes to 105 names: 22 texts
  // and keys, 22 counters, 3 more, 16 formats, 16 printers and 26 at the end. A column added here
  // also needs its value bound in EnlazarFila, since both statements turn each name into a
  // parameter.
  static const std::vector<std::string> cols = [] {
    std::vector<std::string> c = {"SERIE_",
                                  "PREFIJO",
                                  "SUFIJO",
                                  "DESCRIPCION",
                                  "NIF",
                                  "NOMBRE_FISCAL",
                                  "NOMBRE_COMERCIAL",
                                  "DIRECCION",
                                  "POBLACION",
                                  "PROVINCIA",
                                  "CPOSTAL",
                                  "TELEFONO1",
                                  "TELEFONO2",
                                  "FAX",
                                  "EMAIL",
                                  "WWW",
                                  "CTACON_VENTAS",
                                  "CTACON_IVA_REP",
                                  "CTACON_RETENCIONES",
                                  "CTACON_COMPRAS",
                                  "CTACON_IVA_SOP",
                                  "CTACON_RETEN_COMPRAS"};
    for (TSerie::Contador k : kContadoresFila) c.push_back(kContadores[k]);
    // These two counters are outside kContadoresFila because their columns come after
    // REG_MERCANTIL; EnlazarFila therefore binds them separately, like the two hotel counters at
    // the end of the list.
    c.insert(c.end(), {"REG_MERCANTIL", "SIGORDENREPARACION", "SIGNUMCOMANDA"});
    for (int i = 0; i < kInformesBloque; ++i) c.push_back(TSerie::ColumnaFormato(TSerie::Informe(i)));
    for (int i = 0; i < kInformesBloque; ++i) c.push_back(TSerie::ColumnaImpresora(TSerie::Informe(i)));
    c.insert(c.end(), {"RECTIFICATIVA",
                       "RETENCIONES",
                       "TASAS",
                       "IMPESPECIALES",
                       "EAN13",
                       "CRITERIOCAJA",
                       "PrinterFmtRecibo",
                       "PrinterFmtPagare",
                       "FmtRecibo",
                       "FmtPagare",
                       "Provincia_",
                       "Pais_",
                       "MUNICIPIO_",
                       "MUNICIPIO",
                       "KELVARONE",
                       "IDDISPOSITIVO",
                       "RetSobreTotal",
                       "TEXTORGPD",
                       "ROPO",
                       "CONRECARGO",
                       "SIGRESERVAHOTEL",
                       "INIRESERVAHOTEL",
                       "FmtReservaHotel",
                       "FmtCartaBienvenida",
                       "PrinterFmtReservaHotel",
                       "PrinterFmtCartaBienvenida"});
    return c;
  }();
  return cols;
}

// Raises when the column does not exist, unlike ReadYesNoIfPresent. Inside a guarded stretch of
// CargarDeDataSet, that exception is what ends the stretch.
bool Si(TDataSet& ds, const char* col) { return IsYes(ds.FieldByName(col).AsString()); }

void ReportError(const std::string& text) { MessageBox(text, "Error", MsgKind::Error, mbOK); }

}  // namespace

// Returns a pointer to a constant string, which the caller must not free. The index is not
// checked: c has to be below NumContadores, which is the count and not a counter.
const char* TSerie::ColumnaContador(Contador c) { return kContadores[c]; }
// The index is not checked here either; i must be below NumInformes.
std::string TSerie::ColumnaFormato(Informe i) { return std::string("Fmt") + kInformes[i]; }
std::string TSerie::ColumnaImpresora(Informe i) { return std::string("PrinterFmt") + kInformes[i]; }

// The counters array has no initializer in the class, so its values would be indeterminate without
// the call in the body. The three geography objects are created here and live as long as the
// series, which is why the rest of the code dereferences them without a null check.
TSerie::TSerie()
    : TObjetoGestion({"SERIE", "SERIE_", "Serie", "SERIE"}),
      Provincia(std::make_unique<TProvincia>()),
      Pais(std::make_unique<TPais>()),
      Municipio(std::make_unique<TMunicipio>()) {
  InicializarContadores();
  Pais->Limpiar();
}

// Defaulted here and not in the header, where TProvincia, TPais and TMunicipio are only forward
// declared: unique_ptr needs the complete types to delete them.
TSerie::~TSerie() = default;

// Starts at 1, not 0, because a counter holds the next number to give. With the numbering
// described in the header, a first document gets N = 1, the writer stores 2, and 2 - 1 = 1 is the
// number taken.
void TSerie::InicializarContadores() {
  for (int32_t& c : Contadores) c = 1;
}

// Returns the object to the values a new one has, including 'N' for the cash criterion, and then
// marks it as clean. A field added to the class must be reset here too, or a reused object carries
// it over from the previous series.
void TSerie::Limpiar() {
  Serie = 0;
  for (std::string* s : {&Prefijo,       &Sufijo,       &Descripcion,
                         &Nif,           &NombreFiscal, &NombreComercial,
                         &Direccion,     &Poblacion,    &ProvinciaTexto,
                         &CPostal,       &Email,        &Www,
                         &Telefono1,     &Telefono2,    &Fax,
                         &CtaConVentas,  &CtaConIvaRep, &CtaConRetenciones,
                         &CtaConCompras, &CtaConIvaSop, &CtaConRetenCompras,
                         &RegMercantil,  &Ean13,        &IdDispositivo,
                         &TextoRGPD,     &Ropo})
    s->clear();
  Rectificativa = Retenciones = Tasas = ImpEspeciales = Kelvarone = RetSobreTotal = ConRecargo = false;
  CriterioCaja = 'N';
  InicializarContadores();
  for (int i = 0; i < NumInformes; ++i) {
    Formatos[i].clear();
    Impresoras[i].clear();
  }
  Provincia->Limpiar();
  Pais->Limpiar();
  Municipio->Limpiar();
  MarcarLimpio();
}

// Fills the object in four steps and marks it as read at the end. A failure in steps 2 or 3 is
// swallowed and the load goes on; one in steps 1 or 4 leaves the method before MarcarLeido, with
// the fields read so far already changed.
void TSerie::CargarDeDataSet(TDataSet& ds) {
  // 1. Identity: required (a dataset without these columns is an error).
  Serie = ds.FieldByName("SERIE_").AsInteger();
  ReadIfPresent(ds, "PREFIJO", Prefijo);
  ReadIfPresent(ds, "SUFIJO", Sufijo);
  Rectificativa = Si(ds, "RECTIFICATIVA");
  Descripcion = ds.FieldByName("DESCRIPCION").AsString();
  Nif = ds.FieldByName("NIF").AsString();
  NombreFiscal = ds.FieldByName("NOMBRE_FISCAL").AsString();
  NombreComercial = ds.FieldByName("NOMBRE_COMERCIAL").AsString();
  Direccion = ds.FieldByName("DIRECCION").AsString();
  Poblacion = ds.FieldByName("POBLACION").AsString();
  ProvinciaTexto = ds.FieldByName("PROVINCIA").AsString();
  CPostal = ds.FieldByName("CPOSTAL").AsString();
  Telefono1 = ds.FieldByName("TELEFONO1").AsString();
  Telefono2 = ds.FieldByName("TELEFONO2").AsString();
  Fax = ds.FieldByName("FAX").AsString();
  Email = ds.FieldByName("EMAIL").AsString();
  Www = ds.FieldByName("WWW").AsString();
  CtaConVentas = ds.FieldByName("CTACON_VENTAS").AsString();
  CtaConIvaRep = ds.FieldByName("CTACON_IVA_REP").AsString();
  CtaConRetenciones = ds.FieldByName("CTACON_RETENCIONES").AsString();
  Contadores[SiguienteTicket] = ds.FieldByName("SIGUIENTETICKET").AsInteger();
  Contadores[SiguienteFactura] = ds.FieldByName("SIGUIENTEFACTURA").AsInteger();

  // 2. Columns that older schemas lack: the first one missing ends the
  // stretch, and the fields not yet read keep their values.
  try {
    // The order of reading matters in this stretch: whatever comes after an absent column is
    // skipped, even if the dataset has it. For example, without EAN13 the province, country,
    // municipality, device and hotel counters are not read either.
    CtaConCompras = ds.FieldByName("CTACON_COMPRAS").AsString();
    CtaConIvaSop = ds.FieldByName("CTACON_IVA_SOP").AsString();
    CtaConRetenCompras = ds.FieldByName("CTACON_RETEN_COMPRAS").AsString();
    for (Contador c :
         {SigFacturaCompra,    SigAlbaranVenta,      SigAlbaranCompra,   SigPedidoVenta, SigPedidoCompra,
          SigPresupuestoVenta, SigPresupuestoCompra, SigParteEntrada,    SigParteSalida, SigParteTransferencia,
          SigParteInventario,  SigParteFabricacion,  SigOrdenReparacion, SigNumComanda,  IniFacturaVenta,
          IniFacturaCompra,    IniAlbaranVenta,      IniAlbaranCompra,   IniPedidoCli,   IniPedidoCom,
          IniOfertaCli,        IniOfertaCom})
      Contadores[c] = ds.FieldByName(kContadores[c]).AsInteger();
    RegMercantil = ds.FieldByName("REG_MERCANTIL").AsString();
    Contadores[SigMovimientoCaja] = ds.FieldByName("SIGMOVIMIENTOCAJA").AsInteger();
    Retenciones = Si(ds, "RETENCIONES");
    RetSobreTotal = Si(ds, "RetSobreTotal");
    Tasas = Si(ds, "TASAS");
    ImpEspeciales = Si(ds, "IMPESPECIALES");
    Ean13 = ds.FieldByName("EAN13").AsString();
    Provincia->SetCodigo(ds.FieldByName("PROVINCIA_").AsInteger());
    const int32_t pais = ds.FieldByName("PAIS_").AsInteger();
    // The country code goes to two separate objects, the one inside the province and the series'
    // own, so that both agree. Only codes are set here; Consultar later looks up the series' own
    // country.
    Provincia->GetPais().SetCodigo(pais);
    Pais->SetCodigo(pais);
    // Read through ReadIfPresent, so a dataset without the municipality columns leaves Municipio
    // as it was and the stretch continues with KELVARONE instead of ending.
    int32_t municipio = 0;
    if (ReadIfPresent(ds, "MUNICIPIO_", municipio)) Municipio->SetCodigo(municipio);
    std::string nombreMunicipio;
    if (ReadIfPresent(ds, "MUNICIPIO", nombreMunicipio)) Municipio->SetNombre(nombreMunicipio);
    Kelvarone = Si(ds, "KELVARONE");
    IdDispositivo = ds.FieldByName("IDDISPOSITIVO").AsString();
    // Last in the stretch, so a dataset without the hotel counters loses nothing else. They then
    // keep the value they had, which is 1 in a newly built or cleared object.
    Contadores[SigReservaHotel] = ds.FieldByName("SIGRESERVAHOTEL").AsInteger();
    Contadores[IniReservaHotel] = ds.FieldByName("INIRESERVAHOTEL").AsInteger();
  } catch (const Exception&) {
  }

  // 3. Report settings, guarded the same way.
  try {
    // All 16 formats are read before the first printer. If the first printer column is absent, the
    // formats are already loaded and only the printers, and the settings below them, are skipped.
    for (int i = 0; i < kInformesBloque; ++i) Formatos[i] = ds.FieldByName(ColumnaFormato(Informe(i))).AsString();
    for (int i = 0; i < kInformesBloque; ++i) Impresoras[i] = ds.FieldByName(ColumnaImpresora(Informe(i))).AsString();
    Formatos[Recibo] = ds.FieldByName("FmtRecibo").AsString();
    Formatos[Pagare] = ds.FieldByName("FmtPagare").AsString();
    Impresoras[Recibo] = ds.FieldByName("PrinterFmtRecibo").AsString();
    Impresoras[Pagare] = ds.FieldByName("PrinterFmtPagare").AsString();
    // The hotel settings are optional one by one: the absence of one does not stop the reading of
    // the next.
    ReadIfPresent(ds, "FmtReservaHotel", Formatos[ReservaHotel]);
    ReadIfPresent(ds, "FmtCartaBienvenida", Formatos[CartaBienvenida]);
    ReadIfPresent(ds, "PrinterFmtReservaHotel", Impresoras[ReservaHotel]);
    ReadIfPresent(ds, "PrinterFmtCartaBienvenida", Impresoras[CartaBienvenida]);
  } catch (const Exception&) {
  }

  // 4. Texts of newer schemas, then the cash-accounting criterion (required).
  ReadIfPresent(ds, "TEXTORGPD", TextoRGPD);
  ReadIfPresent(ds, "ROPO", Ropo);
  ReadYesNoIfPresent(ds, "CONRECARGO", ConRecargo);
  const std::string criterio = ds.FieldByName("CRITERIOCAJA").AsString();
  // Keeps just the first character of the text. The empty case is handled apart because it has no
  // character to take.
  CriterioCaja = criterio.empty() ? '\0' : criterio[0];

  MarcarLeido();
}

// The count is saved before the country lookup, because the same query object is used again and
// the result must be that of the series. With no row found the country is not looked up. Province
// and municipality are not looked up here, so their names may still be empty.
int TSerie::Consultar(TIBQuery& query) {
  const int n = TObjetoGestion::Consultar(query);
  if (n > 0) Pais->Consultar(query);
  return n;
}

// Fills the parameters of both statements, so it has to cover the same names as ColumnasFila.
// Binding is by name and its order is free. A province object with a name takes precedence over
// ProvinciaTexto, so changing the text alone has no effect on the stored row in that case.
void TSerie::EnlazarFila(TIBSQL& sql) const {
  auto text = [&](const std::string& p, const std::string& v) { sql.ParamByName(p).SetString(v); };
  // Stores the switches as the yes/no text that Si reads back through IsYes.
  auto flag = [&](const std::string& p, bool v) { sql.ParamByName(p).SetString(YesNo(v)); };
  sql.ParamByName("SERIE_").SetInteger(Serie);
  text("PREFIJO", Prefijo);
  text("SUFIJO", Sufijo);
  text("DESCRIPCION", Descripcion);
  text("NIF", Nif);
  text("NOMBRE_FISCAL", NombreFiscal);
  text("NOMBRE_COMERCIAL", NombreComercial);
  text("DIRECCION", Direccion);
  text("POBLACION", Poblacion);
  // The province's name comes from the province object; a series whose
  // province was never looked up keeps the text read from its row.
  text("PROVINCIA", Provincia->GetNombre().empty() ? ProvinciaTexto : Provincia->GetNombre());
  text("CPOSTAL", CPostal);
  text("TELEFONO1", Telefono1);
  text("TELEFONO2", Telefono2);
  text("FAX", Fax);
  text("EMAIL", Email);
  text("WWW", Www);
  text("CTACON_VENTAS", CtaConVentas);
  text("CTACON_IVA_REP", CtaConIvaRep);
  text("CTACON_RETENCIONES", CtaConRetenciones);
  text("CTACON_COMPRAS", CtaConCompras);
  text("CTACON_IVA_SOP", CtaConIvaSop);
  text("CTACON_RETEN_COMPRAS", CtaConRetenCompras);
  // With the four bound one by one below, 26 of the 27 counters are covered; the one left out is
  // SIGMOVIMIENTOCAJA, which has no parameter in these statements.
  for (Contador c : kContadoresFila) sql.ParamByName(kContadores[c]).SetInteger(Contadores[c]);
  text("REG_MERCANTIL", RegMercantil);
  sql.ParamByName("SIGORDENREPARACION").SetInteger(Contadores[SigOrdenReparacion]);
  sql.ParamByName("SIGNUMCOMANDA").SetInteger(Contadores[SigNumComanda]);
  sql.ParamByName("SIGRESERVAHOTEL").SetInteger(Contadores[SigReservaHotel]);
  sql.ParamByName("INIRESERVAHOTEL").SetInteger(Contadores[IniReservaHotel]);
  // Runs over all 20 kinds, not just the block of 16: the column list names the remaining four
  // kinds individually in its last part.
  for (int i = 0; i < NumInformes; ++i) {
    text(ColumnaFormato(Informe(i)), Formatos[i]);
    text(ColumnaImpresora(Informe(i)), Impresoras[i]);
  }
  flag("RECTIFICATIVA", Rectificativa);
  flag("RETENCIONES", Retenciones);
  flag("TASAS", Tasas);
  flag("IMPESPECIALES", ImpEspeciales);
  text("EAN13", Ean13);
  text("CRITERIOCAJA", std::string(1, CriterioCaja));
  BindCode(sql.ParamByName("Provincia_"), Provincia->GetCodigo());
  BindCode(sql.ParamByName("Pais_"), Pais->GetCodigo());
  // Code and name are stored as a pair: with a code below 1 both columns are cleared, even if the
  // object holds a name.
  if (Municipio->GetCodigo() >= 1) {
    sql.ParamByName("MUNICIPIO_").SetInteger(Municipio->GetCodigo());
    text("MUNICIPIO", Municipio->GetNombre());
  } else {
    sql.ParamByName("MUNICIPIO_").Clear();
    sql.ParamByName("MUNICIPIO").Clear();
  }
  flag("KELVARONE", Kelvarone);
  text("IDDISPOSITIVO", IdDispositivo);
  flag("RetSobreTotal", RetSobreTotal);
  text("TEXTORGPD", TextoRGPD);
  text("ROPO", Ropo);
  flag("CONRECARGO", ConRecargo);
}

int TSerie::Insertar(TIBSQL& sql) {
  // Stays new until the row is really written.
  MarcarPorInsertar();
  try {
    // Builds two parallel lists from the same names, "SERIE_, PREFIJO, ..." and ":SERIE_,
    // :PREFIJO, ...", so columns and parameters cannot get out of step.
    std::string cols, params;
    for (const std::string& c : ColumnasFila()) {
      if (!cols.empty()) {
        cols += ", ";
        params += ", ";
      }
      cols += c;
      params += ":" + c;
    }
    SetSQL(sql, {"INSERT INTO SERIE (" + cols + ")", "VALUES (" + params + ")"});
    EnlazarFila(sql);
    const int n = ExecSQL(sql);
    MarcarGuardado();
    return n;
  } catch (const Exception& e) {
    // The statement is closed before the error can be raised again, so it does not stay open on
    // either path. An error that is not raised again is shown here, and the caller sees just the
    // 0.
    sql.Close();
    RaiseAgainIfConnectionLost(e);
    ReportError(std::string("Save - Series de facturaci\xC3\xB3n: ") + "\n\n" + e.Message());
    return 0;
  }
}

int TSerie::Actualizar(TIBSQL& sql) {
  MarcarGuardado();
  try {
    std::string sets;
    for (const std::string& c : ColumnasFila()) {
      // The key is left out of the SET list but stays as a parameter in the WHERE, so EnlazarFila
      // can bind it in both statements. The remaining columns become "PREFIJO = :PREFIJO, SUFIJO =
      // :SUFIJO, ...", with the counters written from their values in memory.
      if (c == "SERIE_") continue;
      if (!sets.empty()) sets += ", ";
      sets += c + " = :" + c;
    }
    SetSQL(sql, {"UPDATE SERIE SET " + sets, " WHERE SERIE_ = :SERIE_"});
    EnlazarFila(sql);
    return ExecSQL(sql);
  } catch (const Exception& e) {
    sql.Close();
    RaiseAgainIfConnectionLost(e);
    ReportError(std::string("Update - Series de facturaci\xC3\xB3n: ") + "\n\n" + e.Message());
    return 0;
  }
}

Variant TSerie::GetClave() const { return Variant(Serie); }
// An empty key becomes 0. Nothing is read from the database and the other fields keep their
// values.
void TSerie::SetClave(const Variant& clave) { Serie = clave.IsEmpty() ? 0 : clave.AsInteger(); }
std::string TSerie::GetDescripcion() const { return Descripcion; }
std::string TSerie::GetDescripcionCorta() const { return std::string(); }

// Copies into the existing geography objects and does not share pointers, so each series keeps its
// own. The code is copied too: storing the copy refers to the same row until SetSerie changes it.
// No state mark is touched, and a field added to the class must be added here by hand.
void TSerie::Copiar(const TSerie& o) {
  if (&o == this) return;
  Serie = o.Serie;
  Prefijo = o.Prefijo;
  Sufijo = o.Sufijo;
  Rectificativa = o.Rectificativa;
  Retenciones = o.Retenciones;
  Descripcion = o.Descripcion;
  Nif = o.Nif;
  NombreFiscal = o.NombreFiscal;
  NombreComercial = o.NombreComercial;
  Direccion = o.Direccion;
  Poblacion = o.Poblacion;
  ProvinciaTexto = o.ProvinciaTexto;
  CPostal = o.CPostal;
  Email = o.Email;
  Www = o.Www;
  Telefono1 = o.Telefono1;
  Telefono2 = o.Telefono2;
  Fax = o.Fax;
  CtaConVentas = o.CtaConVentas;
  CtaConIvaRep = o.CtaConIvaRep;
  CtaConRetenciones = o.CtaConRetenciones;
  CtaConCompras = o.CtaConCompras;
  CtaConIvaSop = o.CtaConIvaSop;
  CtaConRetenCompras = o.CtaConRetenCompras;
  RegMercantil = o.RegMercantil;
  for (int i = 0; i < NumContadores; ++i) Contadores[i] = o.Contadores[i];
  for (int i = 0; i < NumInformes; ++i) {
    Formatos[i] = o.Formatos[i];
    Impresoras[i] = o.Impresoras[i];
  }
  Tasas = o.Tasas;
  ImpEspeciales = o.ImpEspeciales;
  Ean13 = o.Ean13;
  Provincia->Copiar(*o.Provincia);
  // The country inside the province is copied explicitly, apart from the series' own country
  // copied next; they are distinct objects.
  Provincia->GetPais().Copiar(o.Provincia->GetPais());
  Pais->Copiar(*o.Pais);
  Kelvarone = o.Kelvarone;
  IdDispositivo = o.IdDispositivo;
  RetSobreTotal = o.RetSobreTotal;
  CriterioCaja = o.CriterioCaja;
  TextoRGPD = o.TextoRGPD;
  Ropo = o.Ropo;
  ConRecargo = o.ConRecargo;
  Municipio->Copiar(*o.Municipio);
}

// ---- counters ----

int32_t TSerie::ActualizarContador(TIBSQL& sql, Contador c, const std::string& sentencia, int32_t valor) {
  // The statement passed in must use the parameters :SERIE_ and the column name of counter c,
  // since those are the names bound here. If it raises, the counter in memory is also left
  // unchanged. Once updated, the value in memory is not undone by a later rollback of the caller's
  // transaction; the series has to be read again.
  const int32_t n = ExecSQL(sql, {sentencia}, {{"SERIE_", Serie}, {kContadores[c], valor}});
  // The object follows the database only when the row was really updated.
  if (n > 0) Contadores[c] = valor;
  return n;
}

int32_t TSerie::ActualizarSiguiente(TIBSQL& sql, Contador c, int32_t valor) {
  // The column comes from the fixed table, so just the value and the code travel as parameters.
  // For SiguienteFactura and 42 the text is "UPDATE SERIE SET SIGUIENTEFACTURA = :SIGUIENTEFACTURA
  // WHERE SERIE_ = :SERIE_", with 42 bound to the first parameter.
  const std::string columna = kContadores[c];
  const std::string sentencia = "UPDATE SERIE SET " + columna + " = :" + columna + " WHERE SERIE_ = :SERIE_";
  return ActualizarContador(sql, c, sentencia, valor);
}

// Spelt as the reservations have always written it.
int32_t TSerie::ActualizarSiguienteReservaHotel(TIBSQL& sql, int32_t valor) {
  // Differs from the text ActualizarSiguiente would build just in the spaces around the last
  // equals sign; the effect on the row and on memory is the same.
  return ActualizarContador(sql, SigReservaHotel,
                            "UPDATE SERIE SET SIGRESERVAHOTEL = :SIGRESERVAHOTEL WHERE SERIE_=:SERIE_", valor);
}
