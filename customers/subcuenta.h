#pragma once
// A sub-account of a customer (table SUBCUENTA, key CLIENTE_ + NUMERO): a
// numbered delivery point with its own description, tax identifier, address,
// phones, notes, EAN-13 code, reference, delivery route and map coordinates.
//
// Ownership: the place and contact part is TDomicilio's; the sub-account
// owns a customer object (whose code is CLIENTE_ of the key; Consultar
// fills the rest) and its route (only the code is used). The
// customer record owns its list of sub-accounts; a hotel reservation or a
// sales delivery note holds one and is named by a back pointer, never freed
// through. The sub-account writes no rows; Consultar works on the caller's
// query and transaction and leaves the query closed.
// Threads: one thread at a time.
#include <cstdint>
#include <memory>
#include <string>

#include "customers/domicilio.h"

class TAlbaranVenta;
class TCliente;
class TDataSet;
class TIBQuery;
class TReservaHotel;
class TRuta;

class TSubcuenta : public TDomicilio {
 public:
  TSubcuenta();
  ~TSubcuenta();
  TSubcuenta(const TSubcuenta&) = delete;
  TSubcuenta& operator=(const TSubcuenta&) = delete;

  // Reads each column the row has: Cliente_ (only the customer's code),
  // numero, the texts, Provincia_, Pais_ (the sub-account's country and its
  // province's country), MUNICIPIO_, MUNICIPIO, RUTA_ and the coordinates
  // LONGITUD and LATITUD. A NULL referencia empties the reference; a NULL
  // Observaciones or RUTA_ leaves the notes or the route as they were.
  // Errors of the dataset reach the caller.
  void CargarDeDataSet(TDataSet& ds);
  // Reads the row of (customer code, number) and then the whole customer of
  // that code. Returns the rows found, 0 leaving everything unchanged.
  // Database errors reach the caller.
  int Consultar(TIBQuery& query);
  // Number, texts, province, country, municipality, route code and
  // coordinates; neither the customer nor the back pointers.
  TSubcuenta& Copiar(const TSubcuenta& o);

  int32_t GetNumero() const { return numero_; }
  const std::string& GetNIF() const { return nif_; }
  const std::string& GetDescripcion() const { return descripcion_; }
  const std::string& GetTlfFijo() const { return tlfFijo_; }
  const std::string& GetTlfMovil() const { return tlfMovil_; }
  const std::string& GetObservaciones() const { return observaciones_; }
  const std::string& GetEAN13() const { return ean13_; }
  const std::string& GetReferencia() const { return referencia_; }
  double GetLongitud() const { return longitud_; }
  double GetLatitud() const { return latitud_; }
  // The owned customer: its code is the sub-account's CLIENTE_.
  TCliente& GetCliente() const { return *cliente_; }
  TRuta& GetRuta() const { return *ruta_; }
  // Back pointers to the holder (not owned; null when none).
  TAlbaranVenta* GetAlbaran() const { return albaran_; }
  TReservaHotel* GetReserva() const { return reserva_; }

  void SetNumero(int32_t v) { numero_ = v; }
  void SetNIF(const std::string& v) { nif_ = v; }
  void SetDescripcion(const std::string& v) { descripcion_ = v; }
  void SetTlfFijo(const std::string& v) { tlfFijo_ = v; }
  void SetTlfMovil(const std::string& v) { tlfMovil_ = v; }
  void SetObservaciones(const std::string& v) { observaciones_ = v; }
  void SetEAN13(const std::string& v) { ean13_ = v; }
  void SetReferencia(const std::string& v) { referencia_ = v; }
  void SetLongitud(double v) { longitud_ = v; }
  void SetLatitud(double v) { latitud_ = v; }
  void SetAlbaran(TAlbaranVenta* v) { albaran_ = v; }
  void SetReserva(TReservaHotel* v) { reserva_ = v; }

 private:
  int32_t numero_ = 0;
  std::string nif_;
  std::string descripcion_;
  std::string tlfFijo_;
  std::string tlfMovil_;
  std::string observaciones_;
  std::string ean13_;
  std::string referencia_;
  double longitud_ = 0;
  double latitud_ = 0;
  std::unique_ptr<TCliente> cliente_;
  TAlbaranVenta* albaran_ = nullptr;
  std::unique_ptr<TRuta> ruta_;
  TReservaHotel* reserva_ = nullptr;
};
