#pragma once
// A member of the hotel's staff (table VENDEDOR): the seller named on
// documents, reservations and customers, and the employee who logs in to the
// mobile app. Holders construct it, set its code with SetVendedor, load it
// with Consultar or CargarDeDataSet and copy it with Asignar.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/usuario.h"

class TTablaComision;
class TMagnitud;
class TDepartamento;
class TProvincia;
class TPais;
template <class T>
class TColumnas;

class TVendedor : public TUsuario {
 public:
  TVendedor();
  ~TVendedor() override;

  void Limpiar() override;
  void CargarDeDataSet(TDataSet& ds) override;
  // Reads the row by code, then the two units, the defaults and the attached
  // files; returns the rows found (0 leaves the object as it was).
  int Consultar(TIBQuery& query) override;
  // Stores the row, the defaults and the attached files.
  int Insertar(TIBSQL& sql) override;
  // A seller without a profile is refused ("Debe seleccionar un perfil").
  int Actualizar(TIBSQL& sql) override;
  // Deletes the VENDEDOR row only (defaults and attached files stay).
  int Eliminar(TIBSQL& sql) override;
  Variant GetClave() const override;
  void SetClave(const Variant& clave) override;
  std::string GetDescripcion() const override;       // the name
  std::string GetDescripcionCorta() const override;  // the picture path

  // Copies the user part, the seller's data, the commission table with its
  // lines, units, province, country and department from the source. The item
  // list, the attached files and the flags are not copied.
  using TUsuario::Asignar;
  TVendedor& Asignar(const TVendedor& origen);
  // Stores the default series and warehouse in VEND_DEFVAL.
  int GuardarValoresDefecto(TIBSQL& sql);
  // Releases every item of the owned item list; 0.
  int LiberarElementos();

  void SetNombre(const std::string& v) { Nombre = v; }
  void SetComision(double v) { Comision = v; }
  void SetImagen(const std::string& v) { Imagen = v; }
  void SetCosteMO(double v) { CosteMO = v; }
  void SetCosteMO2(double v) { CosteMO2 = v; }
  void SetTarifaMO1(double v) { TarifaMO1 = v; }
  void SetTarifaMO2(double v) { TarifaMO2 = v; }
  const std::string& GetNombre() const { return Nombre; }
  double GetComision() const { return Comision; }
  const std::string& GetImagen() const { return Imagen; }
  double GetCosteMO() const { return CosteMO; }
  double GetCosteMO2() const { return CosteMO2; }
  double GetTarifaMO1() const { return TarifaMO1; }
  double GetTarifaMO2() const { return TarifaMO2; }

  // Personal and address texts as stored (PROVINCIA and PAIS as read from the row).
  std::string Categoria, Nif, NombreCompleto, Direccion, Poblacion, ProvinciaTexto, CPostal, PaisTexto, TlfFijo,
      TlfMovil, Email, Puesto;
  std::string GoogleCalendarId;    // GOOGLE_CALENDAR_ID
  bool AvisoAcciones = false;      // AVISO_ACCIONES ("S"/"N")
  int32_t AvisoAntelacionMin = 0;  // AVISO_ANTELACION_MIN
  std::string EmailCC;             // EMAILCC
  TDateTime FechaAlta = 0;         // FECHAALTA: now when created or cleared
  TDateTime FechaBaja = 0;         // FECHABAJA: 0 = none
  std::string CtaContable;         // CTACONTABLE
  bool Repartidor = false;         // REPARTIDOR (1/0)

  TProvincia& GetProvincia() const { return *Provincia; }
  TPais& GetPais() const { return *Pais; }
  TTablaComision& GetTablaComision() const { return *TablaComision; }
  TDepartamento& GetDepartamento() const { return *Departamento; }
  TMagnitud& GetMagnitud() const { return *Magnitud; }
  TMagnitud& GetMagnitud2() const { return *Magnitud2; }
  // Items owned by the seller; released with it.
  std::vector<std::unique_ptr<TObjetoGestion>>& GetElementos() { return Elementos; }

 protected:
  const TColumnasBase* TablaColumnas() const override;

 private:
  static const TColumnas<TVendedor>& Columnas();
  void EnlazarFila(TIBSQL& sql) const;

  std::string Nombre;
  double Comision = 0;
  std::string Imagen;
  double CosteMO = 0;
  double CosteMO2 = 0;
  double TarifaMO1 = 0;
  double TarifaMO2 = 0;
  std::unique_ptr<TProvincia> Provincia;
  std::unique_ptr<TPais> Pais;
  std::vector<std::unique_ptr<TObjetoGestion>> Elementos;
  std::unique_ptr<TTablaComision> TablaComision;
  std::unique_ptr<TDepartamento> Departamento;
  std::unique_ptr<TMagnitud> Magnitud;
  std::unique_ptr<TMagnitud> Magnitud2;
};
