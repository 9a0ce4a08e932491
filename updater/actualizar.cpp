/*
 * Looks for a newer version of an installed program through a web service, writes each step as a
 * line of a dialog and, once accepted, downloads the installer and reports it. Activating the
 * window starts a full search, while the automatic check just asks the question and returns the
 * answer; both get their data from PedirActualizacion. Questions and downloads let events run in
 * the middle of a search, so ocupado_ is held throughout to block a second search and the closing
 * of the window. The download works on another thread and reaches the window through queued calls
 * and two counters.
 */
#include "updater/actualizar.h"

#include <unistd.h>

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <fstream>

#include "components/erroresred.h"
#include "components/qt/trabajofondo.h"
#include "foundation/actualizacion.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/inifile.h"
#include "platform/stringlist.h"
#include "updater/colorapp.h"
#include "updater/programa.h"
#include "updater/toluclient.h"
#include "updater/yesnodialog.h"

// One of the four searches: who the customer line names, which list of
// updates is asked for with which number, and the number of the report.
struct TFActualizar::Modo {
  // Names whose number is meant, not the number itself: Numero() looks it up when needed and gives
  // 0 for Ninguno or for an owner that is not set.
  enum Numero { Ninguno, DelPrograma, DelCliente, DelConjunto };
  const char* nombre;
  Numero lineaCliente;     // the number the customer line shows (Ninguno: no line)
  Numero pedirCon;         // Ninguno: GetActualizaciones, else GetActualizaciones2 with that number
  Numero informarCon;      // the number sent with the download report
  const char* soloCodigo;  // the only program code the mode serves (nullptr: any)
};

namespace {

const char kTitulo[] = "Actualizaciones Tavero Software";

// Takes the text after PRETTY_NAME= (12 characters) without its pair of quotes:
// PRETTY_NAME="Debian" gives Debian. A file that cannot be opened, a missing line or an empty
// value ends in "Unknown OS".
std::string SistemaOperativo() {
  std::ifstream in("/etc/os-release");
  for (std::string linea; std::getline(in, linea);) {
    if (linea.rfind("PRETTY_NAME=", 0) != 0) continue;
    std::string v = linea.substr(12);
    // The size test keeps a value made of one lone quote from being taken as both its opening and
    // closing quote.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
      v = v.substr(1, v.size() - 2);
    if (!v.empty()) return v;
  }
  return "Unknown OS";
}

// Lower-case hexadecimal, or an empty string if the file cannot be opened. The file is fed to the
// hash as a device, so it is not first loaded whole into memory.
QString Sha256(const std::string& ruta) {
  QFile f(QString::fromStdString(ruta));
  if (!f.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash h(QCryptographicHash::Sha256);
  h.addData(&f);
  return QString::fromLatin1(h.result().toHex());
}

// A reply's field longer than this is refused: no name, address or number
// the service sends comes near it.
constexpr size_t kCampoMaximo = 2048;

// Where char is signed, the bytes of accented UTF-8 letters are negative; without c > 0 they would
// count as blanks and split a name.
bool EsSeparador(char c) { return c == ',' || (c > 0 && c <= ' '); }

// A value quoted after its name (nombre="Corvana Web Service") written as a
// quoted item ("nombre=Corvana Web Service"), the form comma text reads
// whole: read as it comes, it would keep one quote and lose the words after
// the first blank. Everything else is left as it is.
std::string ComillasDelante(const std::string& texto) {
  std::string out;
  // citado: the position is inside a quoted stretch. inicio: the next character begins an item,
  // the one place where a name may have its quote moved.
  bool citado = false, inicio = true;
  for (size_t i = 0; i < texto.size(); ++i) {
    const char c = texto[i];
    if (citado) {
      // A quote closes the stretch unless another follows it. Thus a="x""y" becomes "a=x""y": the
      // doubled pair is copied whole and the last quote closes the item.
      citado = c != '"' || (i + 1 < texto.size() && texto[i + 1] == '"');
      if (c == '"' && citado) out += texto[i++];  // a doubled quote stays doubled
      out += c;
      continue;
    }
    if (inicio && c != '"' && !EsSeparador(c)) {
      // The name runs up to the first equals sign, quote, comma or blank. It is rewritten when
      // that is an equals sign with a quote right behind it; codigo=7 fails the second test and is
      // copied as it stands.
      const size_t igual = texto.find_first_of("=\", \t", i);
      if (igual != std::string::npos && texto[igual] == '=' && igual + 1 < texto.size() && texto[igual + 1] == '"') {
        out += '"' + texto.substr(i, igual + 1 - i);
        // Steps over the value's opening quote, already written in front of the name; the loop
        // goes on with the first character of the value.
        i = igual + 1;
        citado = true;
        inicio = false;
        continue;
      }
    }
    // An item that already opens with a quote is copied untouched up to its closing one, so
    // separators inside it do not start a new item.
    citado = inicio && c == '"';
    inicio = EsSeparador(c);
    out += c;
  }
  return out;
}

// The name=value list of a reply, every value within kCampoMaximo.
void LeerLista(const std::string& metodo, const std::string& texto, TStringList& lista) {
  // The limit is measured on the whole item, name included, and a longer one throws before any
  // field is converted.
  lista.SetCommaText(ComillasDelante(texto));
  for (int i = 0; i < lista.Count(); ++i)
    if (lista[i].size() > kCampoMaximo)
      throw RespuestaNoValida(metodo, "a field of " + std::to_string(lista[i].size()) + " characters");
}

// Runs the reading of a reply: a value that does not convert makes the reply invalid.
template <class F>
void Convertir(const std::string& metodo, F leer) {
  // Other exceptions pass through unchanged, so network and service errors keep their own type for
  // MostrarFallo.
  try {
    leer();
  } catch (const EConvertError& e) {
    throw RespuestaNoValida(metodo, e.what());
  }
}

// The icon of a status line: a step, a failure, a newer version, the download.
QIcon IconoEstado(const QStyle& estilo, int imagen) {
  switch (imagen) {
    case 0: return estilo.standardIcon(QStyle::SP_MessageBoxInformation);
    case 1: return estilo.standardIcon(QStyle::SP_MessageBoxCritical);
    case 4: return estilo.standardIcon(QStyle::SP_ArrowUp);
    case 5: return estilo.standardIcon(QStyle::SP_ArrowDown);
  }
  // Any other number gets no icon. That includes -1, which marks a line continuing the one above
  // it.
  return {};
}

// Rows as tall as their text wrapped within its column (a tree view asks
// its delegate for heights without the column's width).
class TDelegadoEstado : public QStyledItemDelegate {
 public:
  // The view is also the parent, and so the owner: setItemDelegate does not take ownership of a
  // delegate.
  explicit TDelegadoEstado(QTreeWidget* vista) : QStyledItemDelegate(vista), vista_(vista) {}
  QSize sizeHint(const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override {
    QStyleOptionViewItem conAncho(opcion);
    // A valid rectangle of the column's width: the style wraps the text in it.
    conAncho.rect = QRect(0, 0, vista_->columnWidth(indice.column()), 1);
    return QStyledItemDelegate::sizeHint(conAncho, indice);
  }

 private:
  QTreeWidget* vista_;
};

// Marks the window busy for one search, whichever way the search ends.
class TBusqueda {
 public:
  // The version points to the caller's descriptor until the destructor runs. Declare the
  // descriptor and the version before this object, so that both are still alive when the pointer
  // is cleared.
  TBusqueda(bool& ocupado, TVersion& version, TPrograma* descriptor) : ocupado_(ocupado), version_(version) {
    ocupado_ = true;
    version_.programa = descriptor;
  }
  ~TBusqueda() {
    version_.programa = nullptr;
    ocupado_ = false;
  }
  TBusqueda(const TBusqueda&) = delete;
  TBusqueda& operator=(const TBusqueda&) = delete;

 private:
  bool& ocupado_;
  TVersion& version_;
};

}  // namespace

// Whole bytes per second decide the unit: 5242880 bytes in 2 s are 2621440 per second, at least
// 1048576, so 2.50 MB/s; 30000 bytes in 10 s give 2.93 KB/s. The decimal sign follows the locale,
// and no elapsed time gives an empty text.
std::string TextoVelocidad(uint64_t bytes, int64_t segundos) {
  if (segundos <= 0) return {};
  const uint64_t ritmo = bytes / uint64_t(segundos);
  const bool megas = ritmo >= 1048576;
  const double valor = double(ritmo) / (megas ? 1048576 : 1024);
  return (QLocale().toString(valor, 'f', 2) + (megas ? "  MB/s" : "  KB/s")).toStdString();
}

std::string TextoFalloDescarga(const std::string& detalle) {
  // Getting the same text back is taken to mean that it was not recognised as a network error, and
  // it is then tried as an HTTP status line.
  const std::string red = TextoErrorRed(detalle, nullptr);
  if (red != detalle) return red;
  // "HTTP/1.1 404 Not Found": the server's answer.
  if (detalle.rfind("HTTP", 0) == 0) {
    const size_t blanco = detalle.find(' ');
    // The three characters after the first blank: "HTTP/1.1 503 Service Unavailable" gives 503.
    // Without a blank the code stays empty.
    const std::string codigo = blanco == std::string::npos ? std::string() : detalle.substr(blanco + 1, 3);
    if (codigo == "404") return "El fichero de la actualización no está en el servidor (error 404).";
    return "El servidor de descargas ha respondido con un error (" + codigo + ").";
  }
  return "No se ha podido completar la descarga.";
}

TFActualizar::TFActualizar(TIniFile& qxupdates, std::string& rutaDescarga, int numero, TProgramaInstalado* programa,
                           TClienteTolu* cliente, TdmTOLUClient& tolu, QWidget* parent)
    : QDialog(parent),
      qxupdates_(qxupdates),
      rutaDescarga_(rutaDescarga),
      numero_(numero),
      programa_(programa),
      cliente_(cliente),
      tolu_(tolu) {
  setWindowTitle(kTitulo);
  resize(700, 400);
  auto* lay = new QVBoxLayout(this);
  auto* titulo = new QLabel("Actualizaciones en línea", this);
  titulo->setObjectName("pnTitulo");
  titulo->setFixedHeight(59);
  lvStatus = new QTreeWidget(this);
  lvStatus->setColumnCount(3);
  lvStatus->setHeaderLabels({"", "Hora", "Estado"});
  lvStatus->setRootIsDecorated(false);
  lvStatus->setColumnWidth(0, 28);
  lvStatus->setColumnWidth(1, 80);
  // Long lines (a path, a checksum) wrap within the column: nothing is cut.
  lvStatus->setWordWrap(true);
  lvStatus->setUniformRowHeights(false);
  lvStatus->setTextElideMode(Qt::ElideNone);
  lvStatus->header()->setStretchLastSection(true);
  lvStatus->setItemDelegate(new TDelegadoEstado(lvStatus));
  // Row heights come from the column's width, so a new width needs the rows laid out again or
  // wrapped text would keep its old height.
  connect(lvStatus->header(), &QHeaderView::sectionResized, lvStatus, [this] { lvStatus->doItemsLayout(); });
  cbCheckOnStart = new QCheckBox("Comprobar la próxima vez que se inicie la aplicación", this);
  // "Exportar" as on every list of the program, while there are lines and the program gives the export.
  auto* acExportar = new QAction("Exportar", lvStatus);
  acExportar->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E));
  // The shortcut works while the list itself has the focus, not anywhere in the window.
  acExportar->setShortcutContext(Qt::WidgetShortcut);
  lvStatus->addAction(acExportar);
  lvStatus->setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(acExportar, &QAction::triggered, this, [this] {
    // exportar is looked at on each use, not here in the constructor, so it can be set after the
    // window is built.
    if (exportar && lvStatus->topLevelItemCount() > 0) exportar(*lvStatus);
  });
  auto* cerrar = new QPushButton("Cerrar", this);
  // A dialog may otherwise make this its default button, and Enter would close the window.
  cerrar->setAutoDefault(false);
  connect(cerrar, &QPushButton::clicked, this, &QDialog::reject);
  auto* pie = new QHBoxLayout;
  pie->addWidget(cbCheckOnStart, 1);
  pie->addWidget(cerrar);
  lay->addWidget(titulo);
  lay->addWidget(lvStatus, 1);
  lay->addLayout(pie);
  if (programa_) cbCheckOnStart->setChecked(LeerComprobarAlIniciar(programa_->codigo));
  // clicked comes from the user and not from setChecked, so showing the stored choice does not
  // write it back.
  connect(cbCheckOnStart, &QCheckBox::clicked, this, [this] { cbCheckOnStartClick(); });
  // A replaceable default: whatever is put here must return 6 for yes, since any other value
  // counts as a refusal.
  confirmar = [this](const TActualizacion& e, const std::string& m, const std::string& t) {
    TFYesNoDialog dialogo(tolu_.Opciones(), this);
    return dialogo.Mostrar(e, m, t);
  };
  abrirCarpeta = [this](const std::string& carpeta) { AbrirConEscritorio(carpeta); };
  ObtenerDatosEquipo();
}

TFActualizar::~TFActualizar() = default;

void TFActualizar::AbrirConEscritorio(const std::string& carpeta) {
  // The desktop's opener, watched: without a file manager it ends with an
  // error, and the window says so. It belongs to the application, so a
  // file manager still open outlives the window.
  auto* abridor = new QProcess(QCoreApplication::instance());
  // Becomes null when the window is destroyed, which can happen while the opener is still running.
  QPointer<TFActualizar> ventana(this);
  auto fallo = [ventana, carpeta, abridor] {
    if (ventana) ventana->CarpetaNoAbierta(carpeta);
    abridor->deleteLater();
  };
  connect(abridor, &QProcess::finished, abridor, [fallo, abridor](int codigo, QProcess::ExitStatus estado) {
    if (estado == QProcess::NormalExit && codigo == 0) abridor->deleteLater();
    else fallo();
  });
  // A process that fails to start never emits finished, so it is handled here. A crash emits both
  // signals and is left to finished, or the failure would be told twice.
  connect(abridor, &QProcess::errorOccurred, abridor, [fallo](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) fallo();
  });
  // The folder goes as a separate argument with no shell in between, so blanks and quotes in the
  // path need no escaping.
  abridor->start(QStringLiteral("xdg-open"), {QString::fromStdString(carpeta)});
}

void TFActualizar::CarpetaNoAbierta(const std::string& carpeta) {
  MostrarEstado("No se puede abrir la carpeta de la descarga: no hay un gestor de archivos que la abra.", 1);
  MostrarEstado("Ábrala usted: " + carpeta, -1);
}

void TFActualizar::ObtenerDatosEquipo() {
  char nombre[256] = {};
  // One byte is held back so that the zeroed buffer still ends in a zero if the name fills it. The
  // name is cut to 80 bytes and is empty if the call fails.
  hostName = ::gethostname(nombre, sizeof nombre - 1) == 0 ? std::string(nombre).substr(0, 80) : std::string();
  sistemaOperativo = SistemaOperativo();
}

const TFActualizar::Modo& TFActualizar::ModoActual() const {
  static const Modo kModos[] = {
      {"BuscarActualizacionesConjunto", Modo::DelPrograma, Modo::DelPrograma, Modo::DelConjunto, nullptr},
      {"BuscarActualizacionesAsociadas", Modo::DelCliente, Modo::Ninguno, Modo::Ninguno, nullptr},
      {"BuscarActualizacionesCliente", Modo::DelCliente, Modo::DelCliente, Modo::Ninguno, nullptr},
      {"BuscarActualizacionesPrograma", Modo::Ninguno, Modo::Ninguno, Modo::Ninguno, "PLOX"},
  };
  // The order decides: conjunto wins over a customer, and segundo counts only when there is a
  // customer. The indices are tied to the order of the rows above.
  if (conjunto) return kModos[0];
  if (cliente_ && segundo) return kModos[1];
  if (cliente_) return kModos[2];
  return kModos[3];
}

void TFActualizar::Buscar() {
  if (!ocupado_) BuscarEn(ModoActual());
}

// Adds a line at the end of the list. An image of -1 leaves out the time, and 5 adds a second row
// below with the speed, the bar and the cancel button.
void TFActualizar::MostrarEstado(const std::string& texto, int imagen) {
  auto* item = new QTreeWidgetItem(lvStatus);
  item->setData(0, Qt::UserRole, imagen);
  item->setIcon(0, IconoEstado(*style(), imagen));
  item->setText(1, imagen == -1 ? QString() : QTime::currentTime().toString("hh:mm:ss"));
  item->setText(2, QString::fromStdString(texto));
  item->setToolTip(2, QString::fromStdString(texto));
  lvStatus->scrollToItem(item);
  if (imagen == 5) {
    auto* fila = new QTreeWidgetItem(lvStatus);
    // Kept as an index: lines are added at the end, so it still points to this row when
    // QuitarFilaProgreso removes it.
    filaProgreso_ = lvStatus->indexOfTopLevelItem(fila);
    auto* celda = new QWidget;
    auto* h = new QHBoxLayout(celda);
    h->setContentsMargins(0, 0, 0, 0);
    velocidad_ = new QLabel(celda);
    barra_ = new QProgressBar(celda);
    cancelar_ = new QPushButton("Cancelar", celda);
    cancelar_->setToolTip("Cancela la descarga en curso ...");
    connect(cancelar_, &QPushButton::clicked, this, [this] { acCancelarExecute(); });
    h->addWidget(velocidad_);
    h->addWidget(barra_, 1);
    h->addWidget(cancelar_);
    // The tree takes ownership of the cell, which goes away with its row.
    lvStatus->setItemWidget(fila, 2, celda);
    lvStatus->scrollToItem(fila);
  }
}

// The texts of the third column from top to bottom. A progress row holds a widget and no text, so
// it gives an empty string.
std::vector<std::string> TFActualizar::Estados() const {
  std::vector<std::string> out;
  for (int i = 0; i < lvStatus->topLevelItemCount(); ++i)
    out.push_back(lvStatus->topLevelItem(i)->text(2).toStdString());
  return out;
}

QString TFActualizar::TextoVelocidadActual() const { return velocidad_ ? velocidad_->text() : QString(); }

bool TFActualizar::LeerComprobarAlIniciar(const std::string& codigo) {
  bool valor = qxupdates_.ReadBool("General", codigo, true);
  if (!valor) {
    try {
      const TDateTime ultima = qxupdates_.ReadDateTime(codigo, "Lastcheck", 0);
      valor = int(Now() - ultima) >= 2;
    } catch (const std::exception&) {
      valor = false;
    }
  }
  return valor;
}

void TFActualizar::cbCheckOnStartClick() {
  if (programa_) qxupdates_.WriteBool("General", programa_->codigo, cbCheckOnStart->isChecked());
  if (conjunto) qxupdates_.WriteBool("General", conjunto->codigo, cbCheckOnStart->isChecked());
}

void TFActualizar::acCancelarExecute() {
  // Set just for the length of the worker's download, so a click at any other time does nothing.
  if (descargando_) descargando_->CerrarConexion();
}

// This date feeds the two-day rule of LeerComprobarAlIniciar.
void TFActualizar::EscribirUltimaBusqueda() {
  if (programa_) qxupdates_.WriteDateTime(programa_->codigo, "Lastcheck", Now());
}

int TFActualizar::Numero(int cual) const {
  switch (cual) {
    case Modo::DelPrograma: return programa_ ? programa_->numero : 0;
    case Modo::DelCliente: return cliente_ ? cliente_->numero : 0;
    case Modo::DelConjunto: return conjunto ? conjunto->numero : 0;
    default: return 0;
  }
}

// Needs programa_ set. Returns null when the service lists no update and throws when a reply is
// not valid. The result points to descriptor, which must therefore outlive it.
std::unique_ptr<TActualizacion> TFActualizar::PedirActualizacion(TPrograma& descriptor, const Modo& modo, bool lineas) {
  descriptor.codigoPrograma = programa_->codigo;
  TStringList datos;
  LeerLista("GetDatosAPP", tolu_.GetDatosAPP(programa_->codigo), datos);
  // An empty reply is accepted and leaves the descriptor with just the code given above.
  if (datos.Count() > 0) Convertir("GetDatosAPP", [&] { descriptor.CargarDeLista(datos); });
  if (lineas) MostrarEstado("Buscando actualizaciones disponibles para " + descriptor.nombre + " ...", 0);
  const char* metodo = modo.pedirCon == Modo::Ninguno ? "GetActualizaciones" : "GetActualizaciones2";
  TStringList lista;
  LeerLista(metodo,
            modo.pedirCon == Modo::Ninguno ? tolu_.GetActualizaciones(programa_->codigo)
                                           : tolu_.GetActualizaciones2(programa_->codigo, Numero(modo.pedirCon)),
            lista);
  if (lista.Count() == 0) return nullptr;
  auto entrada = std::make_unique<TActualizacion>();
  Convertir(metodo, [&] { entrada->CargarDeLista(lista); });
  entrada->programa = &descriptor;
  entrada->etiquetaPrograma = programa_->codigo;
  entrada->carpetas = carpetas;
  // Serves while the update is handled on the window's thread; DescargarYAvisar replaces it before
  // the worker starts.
  entrada->callbackProgreso = [this](const std::string& texto, int imagen) { MostrarEstado(texto, imagen); };
  return entrada;
}

std::string TFActualizar::Pregunta(const TPrograma& descriptor, const TVersion& ultima) const {
  return "Se ha encontrado una nueva versión de la aplicación disponible para instalar.\n\n"
         "Última versión disponible: " +
         descriptor.nombre + " " + ultima.Texto() + "\n\n¿Desea descargar la actualización?";
}

void TFActualizar::BuscarEn(const Modo& modo) {
  try {
    // By the time an exception is caught here the search has unwound and the window is no longer
    // busy. Failures after the connection are caught inside BuscarPasos, which still has the date
    // to write.
    BuscarPasos(modo);
  } catch (const std::exception& e) {
    MostrarFallo(e);
  }
}

void TFActualizar::MostrarFallo(const std::exception& e) {
  // A service error's own message serves as the headline. Any other gets a general headline with
  // its message below, and the extra detail of a service error goes to the log alone.
  const auto* remoto = dynamic_cast<const EDataSnapError*>(&e);
  MostrarEstado(remoto ? e.what() : "Error buscando actualizaciones", 1);
  if (!remoto) MostrarEstado(e.what(), -1);
  if (!registrar) return;
  const std::string detalle = remoto && !remoto->detalle.empty() ? ": " + remoto->detalle : std::string();
  registrar(std::string("Actualizaciones: ") + e.what() + detalle);
}

void TFActualizar::RegistrarSinServicio() {
  // An installation without the service's address has no updates to look
  // for: nothing to log at every start.
  if (!registrar || tolu_.DetalleFallo().empty()) return;
  registrar("Actualizaciones: no se puede conectar con el servicio de actualizaciones: " + tolu_.MotivoFallo() + " (" +
            tolu_.DetalleFallo() + ")");
}

void TFActualizar::BuscarPasos(const Modo& modo) {
  TPrograma descriptor;
  descriptor.mensaje = [this](const std::string& texto, int imagen) { MostrarEstado(texto, imagen); };
  // Gives the search a version to refer to when there is no program. It comes before busqueda so
  // that it is destroyed after it.
  TVersion sinPrograma;
  TBusqueda busqueda(ocupado_, programa_ ? programa_->version : sinPrograma, &descriptor);
  lvStatus->clear();
  if (modo.lineaCliente != Modo::Ninguno)
    MostrarEstado("Buscando actualizaciones para el cliente " + std::to_string(Numero(modo.lineaCliente)) + " ...", 0);
  MostrarEstado("Comprobando conexión a Internet ...", 0);
  if (!tolu_.ComprobarServicio()) {
    MostrarEstado("¡No se puede conectar con el servicio de actualizaciones T.O.L.U.!", 1);
    MostrarEstado(tolu_.MotivoFallo(), -1);
    RegistrarSinServicio();
    return;
  }
  MostrarEstado("Conectando con el servicio web T.O.L.U. Cloud ...", 0);
  // Without a program, or with one the mode does not serve (the last mode takes PLOX alone), the
  // search ends after its opening lines and no date is written.
  if (!programa_ || (modo.soloCodigo && programa_->codigo != modo.soloCodigo)) return;
  try {
    tolu_.Conectar();
    std::unique_ptr<TActualizacion> entrada = PedirActualizacion(descriptor, modo, true);
    if (!entrada) {
      MostrarEstado("No hay actualizaciones disponibles", 0);
    } else {
      const TVersion ultima(entrada->major, entrada->minor, entrada->release, entrada->build);
      // An equal version counts as up to date: the question needs one strictly greater.
      if (!(ultima > programa_->version)) {
        MostrarEstado("La aplicación está al día:", 0);
        MostrarEstado("No hay actualizaciones más recientes", -1);
      } else {
        MostrarEstado("Última versión disponible:", 4);
        MostrarEstado(descriptor.nombre + " " + ultima.Texto(), -1);
        // A silent search downloads without asking. Otherwise 6 is yes, and both 7 (cancel) and 0
        // (close box) refuse.
        const bool aceptada = silencioso || confirmar(*entrada, Pregunta(descriptor, ultima), kTitulo) == 6;
        // Put off until the search has ended. It calls the base class directly, so the result
        // stays Rejected even if an earlier download would make done() answer Accepted.
        if (!aceptada) QTimer::singleShot(0, this, [this] { QDialog::done(QDialog::Rejected); });
        else DescargarYAvisar(*entrada, modo);
      }
    }
  } catch (const std::exception& e) {
    MostrarFallo(e);
  }
  // Reached after a failure too, because the catch above does not leave the method. An unreachable
  // service returns earlier and leaves the old date.
  EscribirUltimaBusqueda();
}

bool TFActualizar::DescargarYAvisar(TActualizacion& entrada, const Modo& modo) {
  // Checked before any connection is made. The comparison is exact, so the scheme must come in
  // lower case.
  if (entrada.urlInstalacion.rfind("https://", 0) != 0) {
    MostrarEstado("Error descargando actualización:", 1);
    MostrarEstado("La dirección de descarga no es https: " + entrada.urlInstalacion, -1);
    return false;
  }
  // The update keeps a pointer to this local, so it has to last until the worker is done; the
  // pointer is cleared below.
  const HttpClientOptions opciones = tolu_.OpcionesDescarga();
  entrada.clienteHttp = &opciones;
  MostrarEstado("Descargando actualización: " + entrada.urlInstalacion, 5);
  inicioDescarga_ = Now();
  descargando_ = &entrada;
  bytesDescarga_ = 0;
  totalDescarga_ = 0;
  // The download runs on a worker: its lines come here through this
  // window's events, its progress through two counters the timer shows.
  entrada.callbackProgreso = [this](const std::string& texto, int imagen) {
    // Called on the worker, where widgets must not be touched. The text is captured by copy, since
    // the line is shown after the callback has returned.
    QMetaObject::invokeMethod(
        this,
        [this, texto, imagen] {
          // A failure's own text (-1) reads in Spanish of our own; the log keeps it.
          MostrarEstado(imagen == -1 ? TextoFalloDescarga(texto) : texto, imagen);
          if (imagen == -1 && registrar) registrar("Descarga: " + texto);
        },
        Qt::QueuedConnection);
  };
  // Also runs on the worker: it stores the two numbers and leaves the drawing to the timer.
  entrada.callbackDescarga = [this](uint64_t bytes, uint64_t total) {
    bytesDescarga_ = bytes;
    totalDescarga_ = total;
  };
  QTimer progreso;
  connect(&progreso, &QTimer::timeout, this, [this] { ProgresoDescarga(); });
  progreso.start(200);
  struct Resultado {
    bool bien = false;
    QString sha;
  };
  std::string& ruta = rutaDescarga_;
  // The references stay valid because this method waits for the result. The checksum is taken on
  // the worker as well, so a large installer does not freeze the window.
  const Resultado r = EsperarEnFondo<Resultado>([&entrada, &ruta] {
    Resultado res;
    res.bien = entrada.Descargar(ruta);
    if (res.bien) res.sha = Sha256(ruta);
    return res;
  });
  progreso.stop();
  // From here a click on cancel does nothing, and the update drops its pointer to the local
  // options and the callbacks that reach into this window.
  descargando_ = nullptr;
  entrada.clienteHttp = nullptr;
  entrada.callbackDescarga = nullptr;
  entrada.callbackProgreso = nullptr;
  QuitarFilaProgreso();
  if (!r.bien) return false;
  // Handed over, never run: the administrator checks and starts it.
  MostrarEstado("Instalador descargado (no se ejecuta): " + rutaDescarga_, 0);
  MostrarEstado("SHA-256: " + r.sha.toStdString(), -1);
  abrirCarpeta(QFileInfo(QString::fromStdString(rutaDescarga_)).absolutePath().toStdString());
  // Makes done() answer Accepted from now on, whichever way the window is closed.
  descargado_ = true;
  // Just the conjunto mode has a number to report; the other three have Ninguno, so 0 is sent.
  tolu_.InsertLOG(hostName, sistemaOperativo, "sendUpdate::" + entrada.urlInstalacion, Numero(modo.informarCon));
  return true;
}

void TFActualizar::ProgresoDescarga() {
  const uint64_t bytes = bytesDescarga_, total = totalDescarga_;
  if (barra_) {
    // The bar counts in int, so both figures are capped: a file of 3000000000 bytes gets a maximum
    // of 2147483647 and shows full once that many have arrived. An unknown total (0) leaves the
    // maximum as it was.
    if (total > 0) barra_->setMaximum(int(std::min<uint64_t>(total, INT32_MAX)));
    barra_->setValue(int(std::min<uint64_t>(bytes, INT32_MAX)));
  }
  // Times are in days: a difference of 0.0005 is 43.2 s, truncated to 43. No speed is shown during
  // the first second.
  const int64_t segundos = int64_t((Now() - inicioDescarga_) * 86400.0);
  if (velocidad_ && segundos > 0) velocidad_->setText(QString::fromStdString(TextoVelocidad(bytes, segundos)));
}

void TFActualizar::QuitarFilaProgreso() {
  // Deleting a taken item also removes it from the tree. The range test and the -1 below make a
  // second call do nothing.
  if (filaProgreso_ >= 0 && filaProgreso_ < lvStatus->topLevelItemCount())
    delete lvStatus->takeTopLevelItem(filaProgreso_);
  filaProgreso_ = -1;
}

// Answers whether the user accepted the new version; the download itself is left to the caller.
// Unlike Buscar, it lets exceptions from the service reach the caller.
bool TFActualizar::ComprobarActualizacionesAutomatico(TClienteTolu* cliente, TProgramaInstalado* programa) {
  cliente_ = cliente;
  programa_ = programa;
  // The box "Comprobar la próxima vez que se inicie la aplicación", as it would show.
  if (programa_ && !LeerComprobarAlIniciar(programa_->codigo)) return false;
  if (!tolu_.ComprobarServicio()) {
    RegistrarSinServicio();
    return false;
  }
  if (!programa_) return false;
  MostrarEstado("Conectando con el servicio web T.O.L.U. Cloud ...", 0);
  // Outside the try: a failed connection goes to the caller without a new date, whereas a failure
  // in the request below writes one first.
  tolu_.Conectar();
  TPrograma descriptor;
  TBusqueda busqueda(ocupado_, programa_->version, &descriptor);
  bool resultado = false;
  try {
    std::unique_ptr<TActualizacion> entrada = PedirActualizacion(descriptor, ModoActual(), false);
    if (entrada) {
      const TVersion ultima(entrada->major, entrada->minor, entrada->release, entrada->build);
      if (ultima > programa_->version)
        resultado =
            (!esperarTurno || esperarTurno()) && confirmar(*entrada, Pregunta(descriptor, ultima), kTitulo) == 6;
    }
  } catch (...) {
    EscribirUltimaBusqueda();
    throw;
  }
  EscribirUltimaBusqueda();
  return resultado;
}

void TFActualizar::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Red is in the low byte, then green, then blue: 11024143 gives rgb(15,55,168). It is read on
  // each showing, so a code set after construction still counts.
  const int c = GetColorAplicacion();
  if (auto* titulo = findChild<QLabel*>("pnTitulo"))
    titulo->setStyleSheet(
        QString("background: rgb(%1,%2,%3); color: white").arg(c & 255).arg((c >> 8) & 255).arg((c >> 16) & 255));
}

void TFActualizar::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Each return to the window starts a new search, not just the first showing. The zero timer lets
  // the activation finish first, and Buscar tests ocupado_ again because a search may have begun
  // in between.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && !ocupado_)
    QTimer::singleShot(0, this, [this] { Buscar(); });
}

void TFActualizar::closeEvent(QCloseEvent* event) {
  // A running search has this window's members in use further down the stack, so the window must
  // stay until it ends.
  if (ocupado_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TFActualizar::done(int resultado) {
  // Escape and the Cerrar button arrive here through reject() without a close event, so the
  // refusal is needed in both places.
  if (ocupado_) return;
  // After a download the caller learns of it however the window is closed.
  QDialog::done(descargado_ ? QDialog::Accepted : resultado);
}
