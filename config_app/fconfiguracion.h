#pragma once
// TFConfiguracion: the administrator's editor of "CorvanaSvc.ini": ports and
// hotel database, dynamic DNS with its update test, the unpaid-booking
// settings, mail with its test mail, the service-down notice and the network
// limit, who may call the booking site's and the gateway's methods, the
// staff app's addresses and the trusted proxies (tab "Acceso"), and for a hotel database of the older
// schema the web-booking state, customer and room lists. Loads every key at
// construction ("&Recargar" again, after asking when something typed would
// be lost, as leaving without saving asks); saves on "&Aceptar" after
// checking every control: a bad value is
// shown and nothing is written; a database path that cannot be opened, or
// none, is saved only when the administrator confirms it, and so is one that
// brings the older schema's tab (shown first); nothing is written while the
// service is on its way or running. Keys the dialog does not
// own stay as they are. A hidden tab is disabled too, so that no key reaches it.
//
// Works on the data module FDatosEscritorio (settings file, hotel database),
// which must outlive it. Opened modally by the main window while the
// service is stopped; the whole window lies on the screen it opens on, as
// small as 640 x 548 (the tabs scroll there, the button row stays in sight),
// and stays there when what it shows grows (a long caption is cut, whole in
// its tooltip; a value refused is marked in colour, moving nothing). Every
// field's text is a change from its first key, the database path's too
// (which opens its database when its editing ends). User-interface thread only; its network
// calls (public IP, dynamic-DNS test, test mail, provider lookup) run on workers within [Escritorio] LimiteRed and
// answer in the dialog ("…" meanwhile), or not at all once it is gone. Failures read in Spanish, their detail in the
// log. While a call runs its button is disabled and the keyboard focus waits on the tab's page (where a key does
// nothing); it comes back to the button when the call is done.
#include <functional>
#include <string>

#include "config_app/basefrm.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QTabWidget;
struct HttpResponse;
struct TResultadoAutoconfig;

class TFConfiguracion : public TFBaseForm {
  Q_OBJECT
 public:
  explicit TFConfiguracion(QWidget* parent = nullptr);
  ~TFConfiguracion() override;

  // Conexión
  QLineEdit* edHttpPort;
  QLineEdit* edBDPort;
  QLineEdit* edBD;
  QLabel* lbEstadoBD;  // in the status bar while the path's database cannot be opened
  // Dynamic DNS
  QGroupBox* gbNoIp;
  QCheckBox* cbnoip;
  QLineEdit* ednoipHost;
  QLineEdit* ednoipUsuario;
  QLineEdit* ednoipPassword;
  QPushButton* btnoip;
  // Tabs
  QTabWidget* pcOtras;
  QWidget* tsConexion;  // ports, database and dynamic DNS
  QWidget* tsHabitaciones;
  QWidget* tsPasarela;
  QWidget* tsEmail;
  QWidget* tsConfigAdicional;
  QWidget* tsAcceso;
  // Reservas (older schema)
  QComboBox* cbEstadoReserva;
  QLineEdit* edCliente;
  QPushButton* bbCrearCliente;
  QPushButton* bbBuscarCliente;
  QLabel* lbNombreCliente;
  QCheckBox* cbAsignarHabitacion;
  QListWidget* clbTiposHab;
  QListWidget* clbHabitaciones;
  QPushButton* bDesmarcarHabs;
  QPushButton* bMarcarHabs;
  // Pasarela de Pago
  QCheckBox* cbAnularReservasNoPagadasV4;
  QDateEdit* dpFechaMinimaV4;
  QComboBox* cbIntervaloTiempoV4;
  QLineEdit* edMotivoAnulacionV4;
  QCheckBox* cbAnularSinIntentoPagoV4;
  QCheckBox* cbAumentarDispV4;
  QCheckBox* cbAvisoEmailAnulacion;
  // E-mail
  QLineEdit* edDestinatarios;
  QLineEdit* edRemitente;
  QLineEdit* edDirRemitente;
  QLineEdit* edSMTP;
  QLineEdit* edPuerto;
  QLineEdit* edUsuario;
  QLineEdit* edPassword;
  QCheckBox* cbTLS;
  QComboBox* cbVersionSSL;  // the connection's security: STARTTLS (587) or SSL/TLS (465), following the port
  QCheckBox* cbAutenticacion;
  QLabel* lbSMTPEstado;
  QLabel* lbAvisoSinTLS;  // shown while [Email] PermitirSinTLS lets mail go without TLS
  QPushButton* btSMTPAutoconfig;
  QPushButton* btTestEmail;
  // Configuración adicional
  QCheckBox* cbCheckSvc;
  QSpinBox* seLimiteRed;  // [Escritorio] LimiteRed, seconds
  // Acceso: [Web], [Pasarela], [Mobile] IPsPermitidas and [Server] ProxiesDeConfianza
  QLineEdit* edWebIPs;
  QLineEdit* edWebUsuario;
  QLineEdit* edWebPassword;
  QLineEdit* edPasarelaIPs;
  QLineEdit* edPasarelaUsuario;
  QLineEdit* edPasarelaPassword;
  QLineEdit* edMobileIPs;  // [Mobile] IPsPermitidas: the staff app's calls before its log-in
  QLineEdit* edProxies;
  QAction* acRefresh;
  QPushButton* btnRefresh;

  bool Cambiado() const { return cambiado_; }

  // The customer search (code in and out → accepted); the program sets it.
  std::function<bool(int& codigo)> SeleccionarCliente;

  void CargarIni();
  // "&Recargar": asks first when there are unsaved changes (No by default).
  void acRefreshExecute();
  // Whether unsaved changes may be given up: true when there are none or
  // the administrator says so to "¿Descartar los cambios sin guardar?" (No
  // by default). Asked by "Recargar" and by every way of leaving without
  // saving (Escape, "Cerrar", the close box, Alt+F4).
  bool DescartarCambios();
  // Checks every control, then writes them all and closes; false (nothing
  // written, the dialog stays) when a value is not acceptable.
  bool GuardarIni();
  // What is wrong with the controls' values, one line each; empty when all are acceptable.
  std::string ErroresValidacion() const;

  // Handlers
  void edBDEditingFinished();
  void cbAnularReservasNoPagadasV4Click();
  void btnoipClick();
  void btTestEmailClick();
  void btSMTPAutoconfigClick();
  void cbAsignarHabitacionClick();
  void edClienteExit();
  void bbBuscarClienteClick();
  void bbCrearClienteClick();
  void MarcarHabitaciones(bool marcar);

 protected:
  void LimitarAPantalla(const QSize& sitio) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void CrearConexion(QWidget* padre);
  void CrearNoIp(QWidget* padre);
  void CrearReservas(QWidget* tab);
  void CrearPasarela(QWidget* tab);
  void CrearEmail(QWidget* tab);
  void CrearAdicional(QWidget* tab);
  void CrearAcceso(QWidget* tab);
  void MostrarPestana(QWidget* tab, bool visible);
  // A button whose call runs off the thread: disabled meanwhile, the focus back on it after.
  void Ocupar(QPushButton* boton, bool ocupado);
  void SeguridadDesdePuerto();
  void PuertoDesdeSeguridad();
  void MostrarEstadoBD();
  bool ConfirmarRutaSinAbrir();
  // A path saved at once that brought the older schema's "Reservas" tab:
  // shown, and saved only when the administrator says so (No by default).
  bool ConfirmarReservasNuevas();
  // Whether the service is on its way or running as the save is about to
  // write (the administrator is told so; nothing is written then).
  bool ServicioEnMarcha();
  void ConectarCambios();
  void MarcarCambiado();
  void CambioEsquema();
  // Whether the older schema's "Reservas" tab is in use (a database of that schema open).
  bool ReservasAntiguas() const;
  void CargarHabitacionesIni();
  void CargarLista(QListWidget& lista, const char* seccion, std::initializer_list<const char*> sql, bool tipos);
  void CargarNoIp();
  void BuscarIPPublica();
  void MostrarRespuestaNoIp(const HttpResponse& r);
  void AplicarAutoconfig(const TResultadoAutoconfig& r);
  void CargarPasarela();
  void CargarEmail();
  void CargarAcceso();
  std::string ErroresAcceso() const;
  // Asks before saving an address list that admits this machine without a
  // user (No by default); true when there is none or the administrator says so.
  bool ConfirmarAccesoSinUsuario();
  void GuardarAcceso();
  void GuardarNoIp();
  void GuardarPasarela();
  void GuardarEmail();
  void GuardarHabitaciones();
  bool SinBaseDatos();
  QListWidget& ListaEnUso() const;

  bool cambiado_ = false;
  bool cargando_ = false;
  bool sincronizandoSeguridad_ = false;
  bool abriendoBD_ = false;
  std::string rutaIntentada_;            // the path last opened or tried
  QPushButton* devolverFoco_ = nullptr;  // the busy button that had the focus
};

extern TFConfiguracion* FConfiguracion;
