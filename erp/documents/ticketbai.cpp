/*
 * Stores TicketBAI records and reads them back, by id or by the document they belong to. One
 * column table drives reading and clearing, while the QR picture is handled apart because it is a
 * blob and an owned object. Both searches share LeerPrimera, which loads the first row and closes
 * the query. Insertar writes its columns by hand and takes the id from the database.
 */
#include "erp/documents/ticketbai.h"

#include <sstream>

#include "foundation/columnas.h"
#include "foundation/vistapaths.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/formats.h"
#include "platform/picture.h"

namespace {

// The texts a record stores are cut to this many characters.
constexpr int kLargoTexto = 254;

// substr counts bytes, so Utf8Prefix turns the character limit into a byte length that does not
// split a character: 300 plain letters are cut to 254 bytes, while 254 two-byte letters keep all
// 508.
std::string Cortado(const std::string& texto) { return texto.substr(0, Utf8Prefix(texto, kLargoTexto)); }

}  // namespace

const TColumnas<TTicketBai>& TTicketBai::Columnas() {
  using namespace columnas;
  using T = TTicketBai;
  constexpr unsigned kRequerido = kLeer | kRequerida;
  // The entries without kLimpiar are the ones Limpiar keeps. QR has no member here, so
  // CargarDeDataSet and Limpiar deal with it themselves.
  static const TColumnas<T> columnas{
      {"TICKETBAI_ID", &T::Id, kRequerido | kLimpiar},
      {"FECHA_TICKETBAI", &T::FechaTicketBai, kRequerido | kLimpiar},
      {"TIPO_DOC", &T::TipoDoc, kRequerido | kLimpiar},
      {"SERIE_", &T::Serie, kRequerido | kLimpiar},
      {"NUMERO_", &T::Numero, kRequerido | kLimpiar},
      {"FECHA_DOC", &T::FechaDoc, kRequerido | kLimpiar},
      {"SIGNATURE_VALUE", &T::SignatureValue, kRequerido | kLimpiar},
      {"QR_DATA", &T::QRData, kRequerido | kLimpiar},
      {"IDTBAI", &T::IdTBai, kRequerido | kLimpiar},
      {"QR"},
      {"FECHA_ENVIO", &T::FechaEnvio, kRequerido},
      {"ESTADO_ENVIO", &T::EstadoEnvio, kRequerido | kLimpiar},
      {"RESULTADO_ENVIO", &T::ResultadoEnvio, kRequerido | kLimpiar},
      {"FECHA_VALIDACION", &T::FechaValidacion, kRequerido},
      {"RESULTADO_VALIDACION", &T::ResultadoValidacion, kRequerido},
  };
  return columnas;
}

TTicketBai::TTicketBai() : TObjetoGestion({"TICKETBAI", "TICKETBAI_ID", "TicketBai", "TICKETBAI"}) { Limpiar(); }

TTicketBai::~TTicketBai() = default;

void TTicketBai::SetQR(std::unique_ptr<TPicture> p) { QR = std::move(p); }

void TTicketBai::Limpiar() {
  Columnas().Limpiar(*this);
  QR.reset();
}

void TTicketBai::CargarDeDataSet(TDataSet& ds) {
  const TField& qr = ds.FieldByName("QR");
  if (!qr.IsNull()) {
    std::istringstream in(qr.AsBytes());
    std::unique_ptr<TPicture> leida = CargarImagenDeStream(in);
    // The image is assigned into the existing picture when there is one, so a pointer obtained
    // from GetQR stays valid across a load.
    if (!QR) QR = std::make_unique<TPicture>();
    *QR = *leida;
  }
  Columnas().Leer(ds, *this);
}

int TTicketBai::Insertar(TIBSQL& sql) {
  SetSQL(sql, {"INSERT INTO TICKETBAI (FECHA_TICKETBAI, TIPO_DOC, SERIE_, NUMERO_, FECHA_DOC, SIGNATURE_VALUE, "
               "QR_DATA, IDTBAI, QR)",
               "VALUES (:FECHA_TICKETBAI, :TIPO_DOC, :SERIE_, :NUMERO_, :FECHA_DOC, :SIGNATURE_VALUE, :QR_DATA, "
               ":IDTBAI, :QR)",
               "RETURNING TICKETBAI_ID"});
  // The time stamp and the cut texts go only to the row; the members keep their own values until
  // the row is read again.
  BindParams(sql, {{"FECHA_TICKETBAI", SqlTimeStamp{Now()}},
                   {"TIPO_DOC", TipoDoc},
                   {"SERIE_", Serie},
                   {"NUMERO_", Numero},
                   {"FECHA_DOC", SqlTimeStamp{FechaDoc}},
                   {"SIGNATURE_VALUE", Cortado(SignatureValue)},
                   {"QR_DATA", Cortado(QRData)},
                   {"IDTBAI", Cortado(IdTBai)}});
  // The picture's bytes are those of its own format.
  if (QR && !QR->Empty()) sql.ParamByName("QR").SetBlob(QR->Bytes());
  else sql.ParamByName("QR").Clear();
  sql.ExecQuery();
  const int filas = sql.RowsAffected();
  // The id comes from the row given by RETURNING, so it must be read before the statement is
  // closed.
  Id = sql.FieldByName("TICKETBAI_ID").AsInteger();
  sql.Close();
  MarcarEliminado();
  return filas;
}

namespace {

// Opens `query`, loads its first row (if any) into the record and closes it;
// the state flags stay as they were.
int LeerPrimera(TIBQuery& query, TTicketBai& t) {
  const int filas = query.RecordCount();
  if (filas > 0) {
    // Loading also overwrites the fields used as search keys with those of the row.
    query.First();
    t.CargarDeDataSet(query);
  }
  query.Close();
  return filas;
}

}  // namespace

int TTicketBai::Consultar(TIBQuery& query) {
  OpenSQL(query, {"SELECT * FROM TICKETBAI WHERE TICKETBAI_ID =:TICKETBAI_ID"}, {{"TICKETBAI_ID", Id}});
  return LeerPrimera(query, *this);
}

int TTicketBai::BuscarPorDocumento(TIBQuery& query) {
  // A document may have several records; the order makes the lowest id win, so with ids 5 and 9
  // record 5 is loaded. TipoDoc, Serie and Numero must be set before the call.
  OpenSQL(query,
          {"SELECT * FROM TICKETBAI WHERE TIPO_DOC = :TIPO_DOC AND SERIE_ = :SERIE_ AND NUMERO_ = :NUMERO_",
           "ORDER BY TICKETBAI_ID"},
          {{"TIPO_DOC", TipoDoc}, {"SERIE_", Serie}, {"NUMERO_", Numero}});
  return LeerPrimera(query, *this);
}

int TTicketBai::Eliminar(TIBSQL&) { return 0; }
