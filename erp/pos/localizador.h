#pragma once
// A table ("MESA") or bar place ("BARRA") of a salon's plan (table
// LOCALIZADOR): its code, kind, label, rate and diners, its rectangle, angle
// and visibility on the plan, the font of its label, a picture, the plan
// image it is drawn with, and the sales documents open on it. Every sales
// and purchase document holds one by value; their loaders set only code,
// kind, diners (and rate).
//
// Ownership: the position owns its font, its picture and its list of open
// documents (which owns the documents); Limpiar empties the list. The salon
// it stands on is the caller's (a salon owns the positions of its list).
// Lifetime: that of its document or salon. Threads: one at a time; database
// work runs on the caller's query or statement of an open transaction, and
// no operation catches a database error.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/fuente.h"
#include "foundation/maestrocodigo.h"
#include "platform/picture.h"

class TConjuntoDocsVenta;
class TSalon;

// A master keyed by its code (foundation/maestrocodigo.h), three characters
// long: the key is the code; the look-up reads the row with its salon's name
// and image (0 rows leave the object untouched).
class TLocalizador : public TMaestroCodigo<TLocalizador> {
 public:
  TLocalizador();
  ~TLocalizador() override;

  // Rate "1", diners 0, visible, angle 0, no label, rectangle and image 0,
  // open documents deleted, a fresh font and picture, no salon; a new
  // object. Code and kind stay.
  void Limpiar() override;
  // Ready for a new sale on the same position: as Limpiar, but the kind is
  // emptied too while visibility, salon and state flags stay.
  void VaciarParaVenta();

  // The first code of the kind's prefix ("B" for "BARRA", "M" for "MESA",
  // then two digits, more from 100 on) that no stored position of three
  // characters and no position of the attached salon holds; "" for another
  // kind.
  Variant SiguienteCodigoLibre(TIBQuery& query) override;
  // The row's columns; the image code only from IMAGENLOC (Consultar's
  // alias), the salon's code, name and image only when one is attached.
  void CargarDeDataSet(TDataSet& ds) override;
  bool Existe(TIBQuery& query) override;
  // Insertar is the base's, from the column table; the code is stored
  // upper-cased (the object keeps its own). Actualizar the same, and the
  // object is then loaded; the salon column is NULL unless a salon of code
  // above 0 is attached.
  int Actualizar(TIBSQL& sql) override;
  int Eliminar(TIBSQL& sql) override;
  // The label, or the code without one.
  std::string GetDescripcion() const override;
  // The image code in decimal.
  std::string GetDescripcionCorta() const override;

  const std::string& GetTipo() const { return tipo_; }
  void SetTipo(const std::string& v) { tipo_ = v; }
  const std::string& GetDescLoc() const { return descripcion_; }
  void SetDescLoc(const std::string& v) { descripcion_ = v; }
  const std::string& GetTarifa() const { return tarifa_; }
  void SetTarifa(const std::string& v) { tarifa_ = v; }
  int32_t GetNComensales() const { return nComensales_; }
  void SetNComensales(int32_t v) { nComensales_ = v; }
  int32_t GetLeft() const { return left_; }
  int32_t GetTop() const { return top_; }
  int32_t GetWidth() const { return width_; }
  int32_t GetHeight() const { return height_; }
  void SetRectangulo(int32_t left, int32_t top, int32_t width, int32_t height);
  int32_t GetCodImagen() const { return codImagen_; }
  void SetCodImagen(int32_t v) { codImagen_ = v; }
  bool GetVisible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }
  int16_t GetAngulo() const { return angulo_; }
  void SetAngulo(int16_t v) { angulo_ = v; }
  TFuente& GetFuente() { return fuente_; }
  const TFuente& GetFuente() const { return fuente_; }
  TPicture& GetImagen() { return imagen_; }
  TConjuntoDocsVenta& GetDocumentos() const { return *documentos_; }
  TSalon* GetSalon() const { return salon_; }
  // Attaches the salon (nullptr: none); not owned.
  void SetSalon(TSalon* salon) { salon_ = salon; }

 protected:
  const TColumnasBase* TablaColumnas() const override;
  // The salon, the font and the visibility; the insert's code upper-cased.
  void EnlazarAparte(TIBSQL& sql, bool alta) const override;

 private:
  static const TColumnas<TLocalizador>& Columnas();
  // What Limpiar and VaciarParaVenta both reset.
  void Vaciar();

  std::string codigo_;  // empty = none
  std::string tipo_;
  std::string descripcion_;
  std::string tarifa_ = "1";
  int32_t nComensales_ = 0;
  int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  int32_t codImagen_ = 0;
  TFuente fuente_ = TFuente::DeTexto();
  TPicture imagen_;
  bool visible_ = true;
  int16_t angulo_ = 0;
  std::unique_ptr<TConjuntoDocsVenta> documentos_;
  TSalon* salon_ = nullptr;  // not owned
};
