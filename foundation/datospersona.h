#pragma once
// The personal data a customer and a guest-register entry both keep, under
// the column names of their tables (CLIENTE, HUESPED): names, identity
// document, address, contact numbers, birth data, parents' names and the
// scanned document images, with the setters their users call. The classes
// derive from it and list these members in their own column tables.
//
// Ownership: plain values, part of the object that derives from it.
// Lifetime: that object's. Threads: that object's thread. Identity-document
// numbers and images are personal data: never put them in log lines or
// error texts.
#include <string>

#include "platform/datetime.h"

struct TDatosPersona {
  const std::string& GetNombre() const { return NOMBRE; }

  void SetFechaAlta(TDateTime v) { FECHAALTA = v; }
  void SetNif(const std::string& v) { NIF = v; }
  void SetNombre(const std::string& v) { NOMBRE = v; }
  void SetApellido1(const std::string& v) { APELLIDO1 = v; }
  void SetApellido2(const std::string& v) { APELLIDO2 = v; }
  void SetDireccion(const std::string& v) { DIRECCION = v; }
  void SetPoblacion(const std::string& v) { POBLACION = v; }
  void SetCPostal(const std::string& v) { CPOSTAL = v; }
  void SetTlfFijo(const std::string& v) { TLFFIJO = v; }
  void SetTlfMovil(const std::string& v) { TLFMOVIL = v; }
  void SetEmail(const std::string& v) { EMAIL = v; }
  void SetFechaNac(TDateTime v) { FECHA_NAC = v; }
  void SetSexo(const std::string& v) { SEXO = v; }
  void SetTipoDocumento(const std::string& v) { TIPODOCUMENTO = v; }
  void SetLugarNacimiento(const std::string& v) { LUGAR_NACIMIENTO = v; }
  void SetFechaExpedDoc(TDateTime v) { FECHA_EXPED_DOC = v; }

  // Texts are UTF-8.
  TDateTime FECHAALTA = 0;
  std::string NIF;
  std::string NOMBRE;
  std::string APELLIDO2;
  std::string APELLIDO1;
  std::string DIRECCION;
  std::string POBLACION;
  std::string CPOSTAL;
  std::string TLFFIJO;
  std::string TLFMOVIL;
  std::string EMAIL;
  std::string OBSERVACIONES;
  char ACTIVO = 'S';
  std::string OBS_ESTADO;
  TDateTime FECHA_NAC = 0;
  TDateTime LOPD_FECFIRMA = 0;
  std::string SEXO;
  std::string TIPODOCUMENTO;
  std::string LUGAR_NACIMIENTO;
  std::string NOMBRE_MADRE;
  std::string NOMBRE_PADRE;
  TDateTime FECHA_EXPED_DOC = 0;
  std::string IMG_DOC_A;
  std::string IMG_DOC_B;
  std::string IMG_DOC_CARA;
  std::string IMG_DOC_FIRMA;
  TDateTime TIMEUPDATE = 0;
  std::string NSOPORTE;
};
