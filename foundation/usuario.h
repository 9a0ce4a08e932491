#pragma once
// The person who logs in to the hotel database: the suite's administrator
// (table USR, log-in "admin") or a member of staff (table VENDEDOR; a seller
// is a TUsuario with the seller's own data, see vendedor.h).
//
// Passwords and PINs are kept as the suite stores them (other programs of the
// suite read those columns); they are compared in SQL and never logged.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/objetogestion.h"

class TPerfil;

// Default series and warehouse of a user (table VEND_DEFVAL).
struct TUsrDefValues {
  int32_t SERIE_ = 0;    // 0 = none
  std::string ALMACEN_;  // empty = none
  void Limpiar() {
    SERIE_ = 0;
    ALMACEN_.clear();
  }
};

class TUsuario : public TObjetoGestion {
 public:
  // Module masks tested by the REST methods (indexes into PermisosModulo).
  static constexpr int ModuloClientes = 16;
  static constexpr int ModuloReservas = 18;
  static constexpr int ModuloConceptosCartera = 30;
  static constexpr int ModuloHabitaciones = 69;
  static constexpr int ModuloRegimenes = 70;
  static constexpr int ModuloEstadosReserva = 73;
  static constexpr int ModuloTarifas = 75;
  static constexpr int ModuloBloqueosHabitacion = 77;
  static constexpr int ModuloNotasHabitacion = 80;
  static constexpr int NumModulos = 86;

  TUsuario();
  // A user kept in a table of its own (a seller).
  explicit TUsuario(const TFichaObjeto& ficha);
  ~TUsuario() override;

  // Right bits; always 8, 4, 2 and 1. Callers read the bit from these fields.
  int32_t DerechoConsultar = 8;
  int32_t DerechoAlta = 4;
  int32_t DerechoModificar = 2;
  int32_t DerechoEliminar = 1;
  // One mask of right bits per module; 15 = every right, as a new user holds.
  // ValidarLogin sets them: the administrator every right, a seller those of
  // its profile (CargarPermisosPerfil), a refused log-in none.
  std::array<int32_t, NumModulos> PermisosModulo;

  // An action is allowed when every bit of `derecho` is in the module's mask.
  bool TienePermiso(int modulo, int32_t derecho) const { return (PermisosModulo[size_t(modulo)] & derecho) == derecho; }

  // Right bits, profile, defaults and tag cleared; login, password, PIN,
  // seller code and module masks keep their values.
  void Limpiar() override;
  // LOGIN, PASS and PIN (required); USRTAGID and VENDEDOR_ when present;
  // profile code from PERFIL_ (a missing column leaves the profile cleared).
  void CargarDeDataSet(TDataSet& ds) override;
  int Insertar(TIBSQL& sql) override;  // does nothing: 0
  int Eliminar(TIBSQL& sql) override;  // does nothing: 0
  // Reads the administrator's password and tag from USR.
  int Consultar(TIBQuery& query) override;
  // Writes the administrator's password and tag to USR.
  int Actualizar(TIBSQL& sql) override;

  // Copies login, password, PIN, seller code, the profile reference (both
  // users then share one profile object), tag and defaults from the source.
  // Right bits and module masks are not copied.
  TUsuario& Asignar(const TUsuario& origen);

  // The log-in check. Returns the number of matching rows; below 1 = refused.
  // The administrator is accepted only through a USR row whose LOGIN is
  // exactly "admin"; a USR row of any other login refuses the log-in without
  // trying the sellers. Otherwise a VENDEDOR row by login and password (or PIN
  // when usarPin), or by tag alone when a tag is given.
  int ValidarLogin(TIBQuery& query, bool usarPin = false, const std::string& tag = std::string());
  // The module masks from this user's profile, the values the staff list
  // (EmpleadosConPermisos) reports for it: the rooms right (PERF_PERM
  // "HABITACION") for rooms, room blocks and room notes, the bookings right
  // ("RES_HOTEL") for bookings, boards, booking states, rates and payment
  // concepts, the customers right ("CLIENTE") for customers; every other
  // module, and every module of a profile that is not in PERFIL, gets none.
  void CargarPermisosPerfil(TIBQuery& query);
  // Loads the defaults of the seller with this user's login from VEND_DEFVAL;
  // returns the rows found.
  int CargarValoresDefecto(TIBQuery& query);

  void SetLogin(const std::string& v) { Login = v; }
  void SetPass(const std::string& v) { Pass = v; }
  void SetPin(const std::string& v) { Pin = v; }
  void SetVendedor(const std::string& v) { Vendedor = v; }
  void SetUsrTagId(const std::string& v) { UsrTagId = v; }
  const std::string& GetLogin() const { return Login; }
  const std::string& GetPass() const { return Pass; }
  const std::string& GetPin() const { return Pin; }
  const std::string& GetVendedor() const { return Vendedor; }
  const std::string& GetUsrTagId() const { return UsrTagId; }

  TPerfil& GetPerfil() const { return *Perfil; }
  const std::shared_ptr<TPerfil>& GetPerfilCompartido() const { return Perfil; }
  TUsrDefValues& GetValoresDefecto() { return ValoresDefecto; }
  const TUsrDefValues& GetValoresDefecto() const { return ValoresDefecto; }

 protected:
  std::string Login;
  std::string Pass;
  std::string Pin;
  std::string Vendedor;  // VENDEDOR_; empty for the administrator
  std::string UsrTagId;
  // Shared by the users that Asignar copied it to; freed with the last one.
  std::shared_ptr<TPerfil> Perfil;
  TUsrDefValues ValoresDefecto;
};

// Someone who may log in, with the masks of the rooms, bookings and customers
// rights as the database gives them (texts, as they are sent on).
struct TEmpleadoPermisos {
  std::string login, nombre, phabitaciones, preservas, pclientes;
};
// The administrators of USR (every right: 15) and the sellers with the rights
// of their profile (0 where it has none), by name.
std::vector<TEmpleadoPermisos> EmpleadosConPermisos(TIBQuery& query);
