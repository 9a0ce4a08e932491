#pragma once
// The stored TicketBAI record of a sales document (table TICKETBAI): the
// signature value, the QR picture and data, the TicketBAI identifier and the
// state of its sending and validation. Records are only stored and read
// here: they arrive filled in; nothing builds, signs or sends them. An
// invoice or ticket refers to its record by TICKETBAI_ID and owns the object
// it loads it into.
//
// Ownership: the record owns its QR picture. Lifetime: that of its document.
// Threads: one at a time; operations run on the caller's statement or query
// of an open transaction, commit nothing and let database errors pass.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/objetogestion.h"
#include "platform/datetime.h"

class TPicture;
template <class T>
class TColumnas;

class TTicketBai : public TObjetoGestion {
 public:
  TTicketBai();
  ~TTicketBai() override;

  // Clears the record's fields and drops the QR picture; the sending date
  // and the validation date and result are kept. The state flags stay.
  void Limpiar() override;
  // Every column of a TICKETBAI row (all required); a QR blob is read into
  // the record's picture, made when it has none.
  void CargarDeDataSet(TDataSet& ds) override;
  // Inserts the record stamped with the current time (texts cut to their
  // first 254 characters, no QR picture -> NULL) and takes the id the
  // database gave the row. The sending and validation columns are not
  // written. Returns the rows inserted.
  int Insertar(TIBSQL& sql) override;
  // Loads the record of the held id; 0 rows leave the fields as they were.
  int Consultar(TIBQuery& query) override;
  // Records are never changed nor deleted: Eliminar does nothing and gives
  // 0, and so does the base's Actualizar for a class without a column table.
  int Eliminar(TIBSQL& sql) override;
  // Loads the first record of the held document kind, series and number;
  // 0 rows leave the fields as they were.
  int BuscarPorDocumento(TIBQuery& query);

  Variant GetClave() const override { return Variant(Id); }
  void SetClave(const Variant& clave) override { Id = clave.IsEmpty() ? 0 : clave.AsInteger(); }

  // The QR picture; nullptr when the record has none.
  TPicture* GetQR() const { return QR.get(); }
  void SetQR(std::unique_ptr<TPicture> p);

  // The row's columns but the QR blob, stored as they stand.
  int32_t Id = 0;                   // TICKETBAI_ID
  TDateTime FechaTicketBai = 0;     // FECHA_TICKETBAI
  std::string TipoDoc;              // TIPO_DOC: "TI" for a ticket, "FT" for an invoice
  int32_t Serie = 0;                // SERIE_
  int32_t Numero = 0;               // NUMERO_
  TDateTime FechaDoc = 0;           // FECHA_DOC
  std::string SignatureValue;       // SIGNATURE_VALUE
  std::string QRData;               // QR_DATA
  std::string IdTBai;               // IDTBAI
  std::string ResultadoEnvio;       // RESULTADO_ENVIO
  std::string EstadoEnvio;          // ESTADO_ENVIO
  TDateTime FechaEnvio = 0;         // FECHA_ENVIO
  std::string ResultadoValidacion;  // RESULTADO_VALIDACION
  TDateTime FechaValidacion = 0;    // FECHA_VALIDACION

 private:
  // The columns above, as read from a row.
  static const TColumnas<TTicketBai>& Columnas();

  std::unique_ptr<TPicture> QR;  // QR
};
