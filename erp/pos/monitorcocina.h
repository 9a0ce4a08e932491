#pragma once
// A kitchen monitor of the point of sale (table MONITORCOCINA): a screen in
// the kitchen showing the orders sent from the tills. Besides the device's
// code and description DESCMON it keeps its working mode (named by
// ModosMonitorCocina, erp/articles/articulo.h), the alert for a
// new order (sound file, or text spoken with a voice), the preparation-time
// limit, the final hour, the width of an order card, the fonts of a card's
// header and lines, and the salon it serves. Articles are linked to monitors
// in ARTMONITOR (written by the article), by the monitor's code.
// Ownership and threads: as TDispositivoSalida; the fonts are values.
#include <cstdint>
#include <string>

#include "erp/articles/dispositivosalida.h"
#include "foundation/fuente.h"

template <class T>
class TColumnas;

class TMonitorCocina : public TDispositivoSalida {
 public:
  TMonitorCocina();

  // Mode 0, alert type 1, no alert sound or text, final hour 4, both fonts
  // the point of sale's text font, no salon, then the device's Limpiar. The
  // preparation-time limit, order width and voice keep their values.
  void Limpiar() override;
  // Limpiar, then every MONITORCOCINA column (a row without one raises): a
  // final hour below 1 reads 4, a font with an empty name keeps the default,
  // a NULL salon is 0. Fonts are read without style.
  void CargarDeDataSet(TDataSet& ds) override;
  // By CODMON_ or, by name, by DESCMON (the first row's code).
  bool BuscarCodigo(TIBQuery& query, bool porNombre) override;

  // Insertar and Actualizar are the base's, from the column table (a salon
  // of 0 or less as NULL); they return the rows affected.

  // Every field of the other monitor but its preparation-time limit and
  // voice (fonts with their styles); empties its own linked articles.
  TMonitorCocina& Copiar(const TMonitorCocina& o);

  int16_t Modo = 0;
  int16_t TipoAviso = 1;
  std::string PathSonidoAviso;
  std::string TextoTtsAviso;
  int16_t MaxTiempoPreparacion = 0;
  int16_t UltHoraFinal = 4;  // 1 or more
  int16_t AnchoComanda = 270;
  int16_t IdxVoice = 0;
  TFuente FuenteCabecera = TFuente::DeTexto();
  TFuente FuenteContenido = TFuente::DeTexto();
  int32_t Salon = 0;  // 0 = none

 protected:
  const TColumnasBase* TablaColumnas() const override;
  // The two fonts and the salon.
  void EnlazarAparte(TIBSQL& sql, bool alta) const override;

 private:
  static const TColumnas<TMonitorCocina>& Columnas();
};
