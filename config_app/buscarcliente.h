#pragma once
// TFBuscarCliente: picks a customer of the hotel database. The administrator
// types any part of a customer's code, name, trade name, tax number,
// address, town, postcode, province, country, telephones, fax or e-mail; the
// list holds the customers whose code contains the text or in one of whose
// twelve text columns every typed word occurs (PalabrasBusqueda: blanks and
// commas separate words, a double-quoted phrase is one word), whatever the
// case. Every typed value is bound; the text keeps every character (the
// connection is UTF-8).
//
// SeleccionarCliente opens it modally and hands back the chosen code.
// Ownership and threads as TFBusquedaBaseForm.
#include "config_app/busquedabase.h"

class TFBuscarCliente : public TFBusquedaBaseForm {
  Q_OBJECT
 public:
  TFBuscarCliente(TIBDatabase& db, TIBTransaction& tr, QWidget* parent = nullptr);

  // FValor = codigo; shows the window modally; on acceptance codigo = the
  // chosen customer's code. Returns the dialog result.
  int Ejecutar(int& codigo);

  void Buscar(const std::string& orden) override;
  void ReiniciarOrden() override;
  void EBusquedaChange() override;

 protected:
  void FormShow() override;
  void FormClose() override;
  // A statement the database rejects leaves the list empty, silently.
  void ErrorBusqueda(const std::exception&) override {}
};

// Opens the customer search on the connection with `codigo` as the starting
// customer (negative: none). True when the administrator accepted; codigo
// then holds the chosen code (0 when the list was empty). Otherwise codigo
// stays as it was.
bool SeleccionarCliente(int& codigo, TIBDatabase& db, TIBTransaction& tr, QWidget* parent = nullptr);
