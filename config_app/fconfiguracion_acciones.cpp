// The settings dialog's actions: the database path, the dynamic-DNS test,
// the test mail, and the older schema's room lists and web-booking customer.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include "components/erroresred.h"
#include "components/qt/trabajofondo.h"
#include "config_app/fconfiguracion.h"
#include "config_app/fdatosescritorio.h"
#include "config_app/ispautoconfig.h"
#include "foundation/ajustesservicio.h"
#include "foundation/datosservicio.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/formats.h"
#include "platform/http.h"
#include "platform/inifile.h"
#include "platform/notifier.h"
#include "platform/stringlist.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

constexpr const char* kTextoPrueba =
    "Si has recibido este e-mail ya puedes comenzar a usar los avisos de correo electrónico de Corv@na Svc.";
constexpr const char* kClienteWeb = "RESERVA WEB";
constexpr int32_t kPrimerCodigoWeb = 999999999;

void Informar(const std::string& texto) { MessageBox(texto, FDatosEscritorio->ProductTitle, MsgKind::Information); }
void Advertir(const std::string& texto) { MessageBox(texto, FDatosEscritorio->ProductTitle, MsgKind::Warning); }

// What each refusal of the dynamic-DNS provider means, in Spanish.
struct TCodigoNoIp {
  const char* codigo;
  const char* texto;
};
const TCodigoNoIp kCodigosNoIp[] = {
    {"nohost", "el host indicado no existe en la cuenta."},
    {"badauth", "el usuario o la contraseña no son correctos."},
    {"badagent", "el servidor no acepta las peticiones de este programa."},
    {"!donator", "la cuenta no admite esta petición."},
    {"abuse", "la cuenta está bloqueada por abuso."},
    {"911", "fallo del servidor No-ip; inténtelo de nuevo dentro de 30 minutos."},
};

// The reply must match a code whole once trimmed: "badauth\r\n" gives the user or password text,
// while a code followed by more words gets the last sentence. That sentence points to the log,
// where MostrarRespuestaNoIp has written the body just before.
std::string TextoRechazoNoIp(const std::string& cuerpo) {
  const std::string codigo = Trim(cuerpo);
  for (const TCodigoNoIp& c : kCodigosNoIp)
    if (codigo == c.codigo) return c.texto;
  return "respuesta desconocida del servidor (detalle en el registro).";
}

}  // namespace

// ---------------------------------------------------------------- database path

void TFConfiguracion::edBDEditingFinished() {
  // The question takes the focus, which ends the field's editing again: one attempt per path.
  if (abriendoBD_) return;
  // A path pasted between double quotes is kept without them. Writing it back with setText does
  // not raise editingFinished, so this does not start another pass.
  const std::string ruta = StringReplace(S(edBD->text()), "\"", "", true);
  if (S(edBD->text()) != ruta) edBD->setText(Q(ruta));
  if (ruta != rutaIntentada_) {
    // An emptied path leaves no database open either.
    abriendoBD_ = true;
    // Noted before the attempt, so a path that failed counts as tried: leaving the field again
    // does not repeat the question, and only a different text opens anything.
    rutaIntentada_ = ruta;
    // AbrirHotel skips the opening when BDCorvana is already connected. Without this close the new
    // path would be set but the old database would stay in use.
    FDatosEscritorio->CerrarBDHotel();
    if (!ruta.empty()) FDatosEscritorio->AbrirBDHotel(ruta);
    // Runs after success, failure or an emptied path alike, and with abriendoBD_ still set, so an
    // end of editing raised meanwhile is ignored.
    CambioEsquema();
    abriendoBD_ = false;
  }
  MostrarEstadoBD();
  MarcarCambiado();
}

// Called in pairs: true before the background work starts, false as its completion handler begins.
// The loop climbs the parents to the page of pcOtras that holds the button; with no such page the
// focus is left where it is.
void TFConfiguracion::Ocupar(QPushButton* boton, bool ocupado) {
  QWidget* pagina = boton->parentWidget();
  while (pagina && pcOtras->indexOf(pagina) < 0) pagina = pagina->parentWidget();
  if (ocupado) {
    // A disabled button hands its focus on down the chain ("Recargar" at
    // last): the page keeps it meanwhile, where Space or Enter do nothing.
    if (focusWidget() == boton && pagina) {
      pagina->setFocus(Qt::OtherFocusReason);
      // Just one button is remembered. If a second job is started while the first runs, the later
      // button takes the place of the earlier one.
      devolverFoco_ = boton;
    }
    boton->setEnabled(false);
    return;
  }
  // Enabled before the focus is given back, since a disabled widget cannot take it.
  boton->setEnabled(true);
  // A button that did not have the focus when its job began, or was replaced by a later one, is
  // enabled and nothing more.
  if (devolverFoco_ != boton) return;
  devolverFoco_ = nullptr;
  // Unless the administrator has moved it meanwhile.
  if (!focusWidget() || focusWidget() == pagina) boton->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- dynamic DNS

void TFConfiguracion::btnoipClick() {
  // Without a host the service would be asked to update nothing.
  if (ednoipHost->text().trimmed().isEmpty()) return Informar("Error actualizando ip: No se ha indicado el host.");
  HttpRequest peticion = PeticionActualizacionNoIp(*FDatosEscritorio->IniFile, S(ednoipHost->text()),
                                                   S(ednoipUsuario->text()), S(ednoipPassword->text()), "");
  // The time limits are set before the lambda copies the request. The copy carries all the call
  // needs, so the work reads no field of the dialog and later typing does not change it.
  FDatosEscritorio->LimitarRed(peticion);
  Ocupar(btnoip, true);
  btnoip->setText(QStringLiteral("Actualizando…"));
  EnFondo<HttpResponse>(
      this, [peticion] { return HttpFetch(peticion); },
      [this](HttpResponse r) {
        // The caption and the button are restored before the answer is looked at, so they come
        // back on failure too and before a message box opens.
        btnoip->setText(QStringLiteral("Actualizar ahora"));
        Ocupar(btnoip, false);
        MostrarRespuestaNoIp(r);
      });
}

// Status 0 means no HTTP answer came, and r.error says why. Otherwise the body is read just for a
// 200: a 404 and a 302 both end in a warning. In the failures the log gets the raw detail and the
// user the translated text.
void TFConfiguracion::MostrarRespuestaNoIp(const HttpResponse& r) {
  if (r.status == 0) {
    FDatosEscritorio->EscribirLog(2, "Error actualizando ip: " + r.error);
    Advertir("Error actualizando ip: " + TextoErrorRed(r.error));
    return;
  }
  if (r.status >= 400) {
    FDatosEscritorio->EscribirLog(2, "Error actualizando ip: " + r.statusLine);
    Advertir("Error actualizando ip: " + TextoEstadoHttp(r.status));
    return;
  }
  if (r.status != 200) {
    FDatosEscritorio->EscribirLog(2, "Error actualizando ip: " + r.statusLine);
    Advertir("Error actualizando ip: " + TextoEstadoHttp(r.status));
    return;
  }
  const TRespuestaNoIp respuesta = LeerRespuestaNoIp(r.body);
  switch (respuesta.tipo) {
    case TRespuestaNoIp::SinCambio:
      // The address is stored whether or not it changed, since both answers confirm it. A refusal
      // leaves the previous UltimaIPPublica in place.
      FDatosEscritorio->UltimaIPPublica = respuesta.ip;
      Informar("Servidor No-ip actualizado: La IP no ha cambiado.");
      break;
    case TRespuestaNoIp::Cambiada:
      FDatosEscritorio->UltimaIPPublica = respuesta.ip;
      Informar("Servidor No-ip actualizado: La IP ha cambiado a " + respuesta.ip);
      break;
    case TRespuestaNoIp::NoActualizada:
      FDatosEscritorio->EscribirLog(2, "Error actualizando ip: respuesta \"" + Trim(r.body) + "\"");
      Advertir("Servidor No-ip no actualizado: " + TextoRechazoNoIp(r.body));
      break;
  }
}

// ---------------------------------------------------------------- test mail

void TFConfiguracion::btTestEmailClick() {
  // The account is taken from the fields as they stand, so it can be tried before it is saved.
  // PermitirSinTLS, the CA file and the time limit have no field here and come from the ini file.
  TCuentaCorreo c;
  c.destinatario = S(edDestinatarios->text());
  c.remitente = S(edRemitente->text());
  c.dirRemitente = S(edDirRemitente->text());
  c.host = S(edSMTP->text());
  bool ok = false;
  // toInt gives 0 and clears ok when the text is not a number, so the check below looks at both: "
  // 587 " passes as 587, "70000" and "abc" are refused, and an empty field is taken as 465.
  c.puerto = edPuerto->text().trimmed().toInt(&ok);
  if (edPuerto->text().trimmed().isEmpty()) c.puerto = 465;
  else if (!ok || c.puerto < 1 || c.puerto > 65535) {
    MessageBox("Fallo al enviar: el puerto debe ser un número entre 1 y 65535.", FDatosEscritorio->ProductTitle,
               MsgKind::Error);
    return;
  }
  c.usuario = S(edUsuario->text());
  c.password = S(edPassword->text());
  c.tls = cbTLS->isChecked();
  c.soloLogin = cbAutenticacion->isChecked();
  c.permitirSinTLS = LeerAjusteBool(*FDatosEscritorio->IniFile, "Email", "PermitirSinTLS", LectorAjuste::Dialogo);
  c.ficheroCA = FicheroCA(FDatosEscritorio->IniFile.get());
  // User and password are required as well, so this test always describes an account with a login.
  // The port has been checked already, and a bad one is reported first.
  if (c.destinatario.empty() || c.remitente.empty() || c.dirRemitente.empty() || c.host.empty() || c.usuario.empty() ||
      c.password.empty()) {
    MessageBox("Fallo al enviar: se deben de completar todos los campos para el envío de e-mail.",
               FDatosEscritorio->ProductTitle, MsgKind::Error);
    return;
  }
  SmtpMessage mensaje =
      MensajeCorreo(c, "Corvana Svc: Prueba de correo electrónico", kTextoPrueba, kTextoPrueba, "ISO-8859-1");
  mensaje.timeoutMs = FDatosEscritorio->LimiteRedMs();
  Ocupar(btTestEmail, true);
  lbSMTPEstado->setText(QStringLiteral("Enviando e-mail…"));
  // AplicarAutoconfig hides this same label after a success, so it has to be shown again here.
  lbSMTPEstado->show();
  // SmtpSend returns the error text, and an empty one means the mail was sent. The message is
  // copied into the lambda, so the dialog can be edited meanwhile.
  EnFondo<std::string>(
      this, [mensaje] { return SmtpSend(mensaje); },
      [this](std::string error) {
        Ocupar(btTestEmail, false);
        if (error.empty()) {
          lbSMTPEstado->setText(QStringLiteral("E-mail enviado"));
          return;
        }
        lbSMTPEstado->setText(QStringLiteral("E-mail no enviado"));
        FDatosEscritorio->EscribirLog(2, "Error enviando el e-mail de prueba: " + error);
        MessageBox("Fallo al enviar: " + TextoErrorRed(error), FDatosEscritorio->ProductTitle, MsgKind::Error);
      });
}

// ---------------------------------------------------------------- provider autoconfiguration

void TFConfiguracion::btSMTPAutoconfigClick() {
  const std::string remitente = S(edDirRemitente->text());
  lbSMTPEstado->setText(QString());
  lbSMTPEstado->show();
  const size_t arroba = remitente.find('@');
  if (arroba != std::string::npos)
    lbSMTPEstado->setText(
        Q("Consultando 'Mozilla ISP database' ...\r\nDominio: " + remitente.substr(arroba + 1) + " ..."));
  HttpClientOptions opciones;
  opciones.caFile = FicheroCA(FDatosEscritorio->IniFile.get());
  FDatosEscritorio->LimitarRed(opciones);
  // The settings are read before the work starts and passed by value, which keeps the ini file out
  // of the background lambda.
  const std::string base =
      LeerAjusteTexto(*FDatosEscritorio->IniFile, "Email", "URLAutoconfiguracion", LectorAjuste::Dialogo);
  Ocupar(btSMTPAutoconfig, true);
  EnFondo<TResultadoAutoconfig>(
      this, [base, remitente, opciones] { return ConsultarAutoconfigSMTP(base, remitente, opciones); },
      [this](TResultadoAutoconfig r) {
        Ocupar(btSMTPAutoconfig, false);
        AplicarAutoconfig(r);
      });
}

// On failure the typed values stay untouched and the label shows the state text; the log gets a
// line only if there is a detail.
void TFConfiguracion::AplicarAutoconfig(const TResultadoAutoconfig& r) {
  if (!r.ok) {
    if (!r.detalle.empty()) FDatosEscritorio->EscribirLog(2, "Error consultando la configuración SMTP: " + r.detalle);
    lbSMTPEstado->setText(Q(r.estado));
    return;
  }
  edSMTP->setText(Q(r.datos.host));
  edPuerto->setText(QString::number(r.datos.puerto));
  // The box has two states, so every TLS mode other than Ninguno ticks it.
  cbTLS->setChecked(r.datos.tls != TServidorCorreo::TLS::Ninguno);
  // Without a user name from the provider, the one already typed is kept.
  if (r.datos.usuarioDado) edUsuario->setText(Q(r.datos.usuario));
  lbSMTPEstado->hide();
}

// ---------------------------------------------------------------- rooms and customer (older schema)

bool TFConfiguracion::SinBaseDatos() {
  // Returns true when the caller must stop, the user having been told already. It looks at the
  // path field alone, not at whether the connection is open.
  if (!edBD->text().isEmpty()) return false;
  Informar("Seleccione primero una base de datos válida");
  return true;
}

QListWidget& TFConfiguracion::ListaEnUso() const {
  return cbAsignarHabitacion->isChecked() ? *clbHabitaciones : *clbTiposHab;
}

void TFConfiguracion::cbAsignarHabitacionClick() {
  if (!cargando_ && SinBaseDatos()) {
    // The click has already flipped the box, so it is flipped back. The blocker keeps that change
    // from emitting a signal and entering this handler again.
    const QSignalBlocker bloqueo(cbAsignarHabitacion);
    cbAsignarHabitacion->setChecked(!cbAsignarHabitacion->isChecked());
    return;
  }
  // Both lists are emptied, so just the one for the current mode is filled. Its ticks are taken
  // again from the ini file, not from what was ticked on screen before the switch.
  clbTiposHab->clear();
  clbHabitaciones->clear();
  const bool habitaciones = cbAsignarHabitacion->isChecked();
  clbHabitaciones->setVisible(habitaciones);
  clbTiposHab->setVisible(!habitaciones);
  try {
    if (habitaciones)
      CargarLista(*clbHabitaciones, "NumerosHabitaciones",
                  {"SELECT H.HABITACION_, H.TIPOHAB_ FROM HABITACION H ORDER BY H.TIPOHAB_ ASC;"}, false);
    else
      CargarLista(*clbTiposHab, "TiposHabitaciones",
                  {"SELECT TIPOHAB_, DESCRIPCION, TIPO_CAMA FROM TIPOHAB ORDER BY TIPOHAB_ ASC;"}, true);
  } catch (const std::exception& e) {
    // While loading the list stays as far as it got; a click is told why.
    if (!cargando_) MessageBox(e.what(), "Error", MsgKind::Error);
  }
  MarcarCambiado();
}

void TFConfiguracion::CargarLista(QListWidget& lista, const char* seccion, std::initializer_list<const char*> sql,
                                  bool tipos) {
  if (edBD->text().isEmpty() || !FDatosEscritorio->BDCorvana.Connected()) return;
  TStringList claves;
  FDatosEscritorio->IniFile->ReadSection(seccion, claves);
  QStringList marcadas;
  // Both sides are put in upper case, so a saved key still matches its room or type if the case
  // differs.
  for (int i = 0; i < claves.Count(); ++i) marcadas << Q(claves[i]).toUpper();
  TIBQuery q(FDatosEscritorio->BDCorvana, FDatosEscritorio->IBTransaction1);
  // The first statement of the list is the one run, so the list must not be empty.
  SetSQL(q, {*sql.begin()});
  q.Open();
  for (; !q.Eof(); q.Next()) {
    const std::string texto =
        tipos ? ClaveTipoHabitacion(q.FieldByName("TIPOHAB_").AsString(), q.FieldByName("DESCRIPCION").AsString(),
                                    q.FieldByName("TIPO_CAMA").AsString())
              : ClaveHabitacion(q.FieldByName("HABITACION_").AsString(), q.FieldByName("TIPOHAB_").AsString());
    // Giving the list as parent both adds the item and makes the list its owner; clear() deletes
    // it.
    auto* item = new QListWidgetItem(Q(texto), &lista);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // The visible text is also the ini key GuardarHabitaciones writes. A change in how these texts
    // are built would leave earlier ticks unmatched.
    item->setCheckState(marcadas.contains(Q(texto).toUpper()) ? Qt::Checked : Qt::Unchecked);
  }
  q.Close();
}

void TFConfiguracion::MarcarHabitaciones(bool marcar) {
  QListWidget& lista = ListaEnUso();
  for (int i = 0; i < lista.count(); ++i) lista.item(i)->setCheckState(marcar ? Qt::Checked : Qt::Unchecked);
  MarcarCambiado();
}

void TFConfiguracion::edClienteExit() {
  if (SinBaseDatos()) return;
  TIBQuery q(FDatosEscritorio->BDCorvana, FDatosEscritorio->IBTransaction1);
  // Text that is not a number is looked up as code 0. An unknown code resets the field to 0 and
  // clears the name, so code and name stay in step for GuardarHabitaciones.
  OpenSQL(q, {"SELECT NOMBRE, APELLIDO1, APELLIDO2 FROM CLIENTE WHERE CLIENTE_=:CLIENTE_"},
          {{"CLIENTE_", int32_t(edCliente->text().toInt())}});
  if (q.Eof()) {
    q.Close();
    Informar("El cliente indicado no existe en Corvana");
    edCliente->setText(QStringLiteral("0"));
    lbNombreCliente->clear();
    return;
  }
  lbNombreCliente->setText(Q(q.FieldByName("NOMBRE").AsString() + " " + q.FieldByName("APELLIDO1").AsString() + " " +
                             q.FieldByName("APELLIDO2").AsString()));
  q.Close();
}

void TFConfiguracion::bbBuscarClienteClick() {
  if (SinBaseDatos()) return;
  int codigo = edCliente->text().toInt();
  // SeleccionarCliente may be unset, and it may return false; the field then keeps its code. The
  // name is looked up again in every case.
  if (SeleccionarCliente && SeleccionarCliente(codigo)) edCliente->setText(QString::number(codigo));
  edClienteExit();
}

void TFConfiguracion::bbCrearClienteClick() {
  if (SinBaseDatos()) return;
  TFDatosEscritorio& d = *FDatosEscritorio;
  // The generic customer sits at the top of the codes: walk down the
  // unbroken run of taken codes from 999999999 to the first free one.
  int32_t candidato = kPrimerCodigoWeb;
  bool existe = false;
  {
    TIBQuery q(d.BDCorvana, d.IBTransaction1);
    OpenSQL(q, {"SELECT CLIENTE_, NOMBRE FROM CLIENTE ORDER BY CLIENTE_ DESC;"});
    // Works because the codes come in descending order. With 999999999 and 999999997 taken, the
    // second row differs from the candidate 999999998, which is therefore free.
    for (; candidato > 0 && !q.Eof() && q.FieldByName("CLIENTE_").AsInteger() == candidato; q.Next()) {
      if (q.FieldByName("NOMBRE").AsString() == kClienteWeb) {
        // Leaves before the decrement, so candidato is the code of the customer found.
        existe = true;
        break;
      }
      --candidato;
    }
    q.Close();
  }
  if (existe) {
    Informar("El cliente RESERVA WEB ya existe");
  } else {
    try {
      if (!d.IBTransaction1.InTransaction()) d.IBTransaction1.StartTransaction();
      TIBSQL sql(d.BDCorvana, d.IBTransaction1);
      ExecSQL(sql, {"INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (:CLIENTE_, :NOMBRE)"},
              {{"CLIENTE_", candidato}, {"NOMBRE", std::string(kClienteWeb)}});
      d.IBTransaction1.Commit();
    } catch (const std::exception&) {
      // The error may come before a transaction has started, hence the test. The field and the
      // name keep their values.
      if (d.IBTransaction1.InTransaction()) d.IBTransaction1.Rollback();
      Informar("No se pudo crear el cliente genérico");
      return;
    }
  }
  edCliente->setText(QString::number(candidato));
  lbNombreCliente->setText(QString::fromUtf8(kClienteWeb));
}

void TFConfiguracion::GuardarHabitaciones() {
  TIniFile& ini = *FDatosEscritorio->IniFile;
  EscribirAjusteBool(ini, "Reservas", "AsignarHabitacion", cbAsignarHabitacion->isChecked());
  // Both sections are erased first, so entries no longer ticked disappear and only the section of
  // the current mode is filled.
  ini.EraseSection("TiposHabitaciones");
  ini.EraseSection("NumerosHabitaciones");
  const char* seccion = cbAsignarHabitacion->isChecked() ? "NumerosHabitaciones" : "TiposHabitaciones";
  QListWidget& lista = ListaEnUso();
  for (int i = 0; i < lista.count(); ++i)
    if (lista.item(i)->checkState() == Qt::Checked) ini.WriteString(seccion, S(lista.item(i)->text()), "");
  EscribirAjusteTexto(ini, "Reservas", "EstadoReserva", S(cbEstadoReserva->currentText()));
  // Empty, non-numeric or negative text is saved as 0 with an empty name.
  const int codigo = edCliente->text().toInt();
  EscribirAjusteEntero(ini, "Reservas", "ClienteGenerico", codigo > 0 ? codigo : 0);
  EscribirAjusteTexto(ini, "Reservas", "NombreClienteGenerico", codigo > 0 ? S(lbNombreCliente->text()) : "");
}
