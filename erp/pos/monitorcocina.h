#pragma once
// A kitchen monitor of the point of sale (table MONITORCOCINA): a code and a
// description DESCMON. Articles are linked to monitors in ARTMONITOR (written
// by the article), by the monitor's code.
// Ownership and threads: as TDispositivoSalida.
#include "erp/articles/dispositivosalida.h"

class TMonitorCocina : public TDispositivoSalida {
 public:
  // How a monitor works, in this order.
  static constexpr const char* kModos[] = {"Modo Restaurante", "Modo Fastfood", "Modo Comanda sin Orden",
                                           "Modo Comanda con Orden"};

  TMonitorCocina();

  // CODMON_ and DESCMON (a row without them raises).
  void CargarDeDataSet(TDataSet& ds) override;
  int Insertar(TIBSQL& sql) override;
  int Actualizar(TIBSQL& sql) override;
  // By CODMON_ or, by name, by DESCMON (the first row's code).
  bool BuscarCodigo(TIBQuery& query, bool porNombre) override;

  // Code and description; empties its own linked articles.
  TMonitorCocina& Copiar(const TMonitorCocina& o);
};
