#pragma once
// A sales promotion of the point of sale: a discount (kind 1, "DTO"), an
// X-for-Y offer (2, "XY") or a volume offer (3, "VOL"). This base writes the
// row common to every kind (OFERTA), what it covers (OFERTADETALLE: articles,
// brands and subfamilies, each with whether the discount applies to it and
// its increment on offer) and its daily time ranges (OFERTAHORARIO), and
// refuses a promotion that covers what another one covers in an overlapping
// period. Each kind loads itself and writes its own table (OFERTA_DTO,
// OFERTA_XY, OFERTA_VOL), which holds the validity; codes are numbered across
// the three. Promotions are stored only: no sale applies them.
//
// Ownership: the promotion owns the elements of its three coverage lists and
// its time ranges. Threads: one thread at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/objetogestion.h"

// A covered element: its code, whether the discount applies to it and its
// increment on offer.
struct TElementoOferta {
  std::string Codigo;
  bool AplicaDto = false;
  double IncOferta = 0;
};

class TOferta : public TObjetoGestion {
 public:
  TOferta();
  ~TOferta() override;

  // Common fields to their initial values (start and end now, every weekday),
  // every list emptied, new.
  void Limpiar() override;
  // The first code from 1 that none of the three kind tables uses, at most 9999.
  Variant SiguienteCodigoLibre(TIBQuery& query) override;
  // The OFERTA row and the time ranges; a conflict with another promotion
  // raises before anything is written. Returns the OFERTA rows.
  int Insertar(TIBSQL& sql) override;
  // As Insertar, the time ranges rewritten whole.
  int Actualizar(TIBSQL& sql) override;
  // The OFERTA row only.
  int Eliminar(TIBSQL& sql) override;
  Variant GetClave() const override { return Variant(Codigo); }
  void SetClave(const Variant& clave) override { Codigo = clave.AsInteger(); }

  virtual int EliminarDetalle(TIBSQL& sql);
  // One row per subfamily, brand and article, in that order; one row naming
  // none when the promotion covers nothing.
  virtual void InsertarDetalle(TIBSQL& sql);
  // Stores the sent flag given (the object's own stays); the rows affected.
  virtual int GuardarEnviada(TIBSQL& sql, bool enviada);

  // Whether another promotion covers one of the same articles, brands or
  // subfamilies in a period that overlaps this one.
  bool ComprobarConflictos(TIBQuery& query);
  void InsertarHorarios(TIBSQL& sql);
  int EliminarHorarios(TIBSQL& sql);
  void LimpiarArticulos() { Articulos.clear(); }
  void LimpiarSubfamilias() { SubFamilias.clear(); }
  void LimpiarMarcas() { Marcas.clear(); }
  void LimpiarHorarios() { Horarios.clear(); }
  // "DTO", "XY" or "VOL".
  const char* TextoTipo() const;

  int32_t Tipo = 0;
  std::string CodigoPromocion;
  bool AcumulaPorArticulo = true;
  std::string TextoMailing;
  bool Enviada = false;
  bool DiasSemana[7] = {true, true, true, true, true, true, true};
  std::vector<TElementoOferta> SubFamilias;
  std::vector<TElementoOferta> Articulos;
  std::vector<TElementoOferta> Marcas;
  std::vector<std::pair<TDateTime, TDateTime>> Horarios;
  int32_t Codigo = 0;
  TDateTime Inicio = 0;
  TDateTime Fin = 0;
};
