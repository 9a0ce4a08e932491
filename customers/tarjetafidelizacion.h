#pragma once
// Loyalty cards: a customer's card, the card types (FIDE_TIPO_TARJETA) with
// their points per amount, and the detail rules of a type
// (FIDE_DETALLE_TIPO_TARJETA) per article, brand or subfamily, with or without
// a time window.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/objetogestion.h"

// One detail rule of a card type.
class TDetalleTjtaFidelizacion : public TObjetoGestion {
 public:
  TDetalleTjtaFidelizacion();

  void Limpiar() override;
  // Each column only when the dataset has it.
  void CargarDeDataSet(TDataSet& ds) override;

  int32_t FIDE_TT_PTOS_ACUM = 0;   // points per step
  double FIDE_TT_IMP_ACUM = 0;     // amount per step
  std::string ARTICULO_;
  std::string SUBFAMILIA_;
  std::string MARCA_;
  TDateTime FIDE_TT_INICIO = 0;
  TDateTime FIDE_TT_FIN = 0;
};

class TTipoTarjetaFidelizacion : public TObjetoGestion {
 public:
  TTipoTarjetaFidelizacion();

  void Limpiar() override;
  // Each column only when the dataset has it.
  void CargarDeDataSet(TDataSet& ds) override;
  Variant GetClave() const override;
  void SetClave(const Variant& clave) override;
  std::string GetDescripcion() const override;

  // The rule of this card type that applies to an article on a date, ranked:
  // 1 article, 2 brand, 3 subfamily within their time window (the moment lies
  // between FIDE_TT_INICIO and FIDE_TT_FIN), then 4 article, 5 subfamily,
  // 6 brand without a window (both NULL). Returns a new rule owned by the
  // caller, or nullptr when none applies. Empty codes match nothing. The
  // query is left closed.
  std::unique_ptr<TDetalleTjtaFidelizacion> BuscarDetalleAplicable(TIBQuery& query, const std::string& articulo,
                                                                  const std::string& subfamilia,
                                                                  const std::string& marca, TDateTime fecha) const;

  int32_t FIDE_TT_TIPO_ = 0;
  std::string FIDE_TT_DESCRIPCION;
  int32_t FIDE_TT_PUNTOS_ACUM = 0;     // points per step
  double FIDE_TT_IMPORTE_ACUM = 0;     // amount per step
  double FIDE_TT_IMP_MIN_VENTA = 0;    // minimum sale
  bool FIDE_TT_TODOS_ART = false;      // every article earns points by the card type's rule
};

// A customer's loyalty card.
class TTarjetaFidelizacion {
 public:
  TTarjetaFidelizacion();
  ~TTarjetaFidelizacion();
  TTarjetaFidelizacion(const TTarjetaFidelizacion&) = delete;
  TTarjetaFidelizacion& operator=(const TTarjetaFidelizacion&) = delete;

  const std::string& GetNumero() const { return numero_; }
  void SetNumero(const std::string& v) { numero_ = v; }
  TTipoTarjetaFidelizacion& GetTipoTarjeta() const { return *tipo_; }

 private:
  std::string numero_;
  std::unique_ptr<TTipoTarjetaFidelizacion> tipo_;
};
