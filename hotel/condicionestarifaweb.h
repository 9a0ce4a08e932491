#pragma once
// The terms of one rate as the booking site sees them: the older
// generation's whole rate (hotel/v4/preciodetallev4.h loads it), or the seven
// fields a newer rate object has, the others left as they start. Dates whose
// whole part is 0 or less are not set; limits of 0 or less are no limits; an
// empty list allows everything. A plain value, made per call.
#include <string>
#include <vector>

#include "platform/datetime.h"

struct TCondicionesTarifaWeb {
  std::string Nombre;  // UTF-8
  bool IvaIncluido = false;
  bool Activa = false;
  bool Reembolsable = false;
  int Alternativa = 0;  // below 1: none
  int DiasAntelacionDto = 0;
  int DiasAntelacion = 0;
  int MinNoches = 0;
  int MaxNoches = 0;
  int MinNinos = 0;
  int MaxNinos = 0;
  int MinAdultos = 0;
  int MaxAdultos = 0;
  int PlazoAnulacion = 0;
  TDateTime FechaIni = 0;
  TDateTime FechaFin = 0;
  double DtoAntelacion = 0;
  double Deposito = 0;
  double ImporteAnulacion = 0;
  std::vector<std::string> DiasSemana;  // "LU" ... "DO"
  std::vector<std::string> TiposHabitacion;
  std::vector<std::string> Regimenes;
};
