// The rules the booking imports share, on the seeded hotel database with the
// in-memory channel: result codes, the raw-reply file, the sales channel of a
// new booking, the room of a line, the cancellation's check-in resets and the
// excess check after cancellations.
#include "channel/importacionchannel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "canal_falso.h"
#include "channel_context.h"
#include "erp/articles/vendedor.h"
#include "foundation/serie.h"
#include "hotel/detallereservahotel.h"
#include "hotel/estadoreserva.h"
#include "hotel/habitacion.h"
#include "hotel/procedenciareserva.h"
#include "hotel/reservahotel.h"
#include "hotel/tipohabitacion.h"
#include "platform/db/ibx.h"
#include "platform/formats.h"
#include "support/seeded_db_test.h"

namespace {

using channel_test::CanalFalso;

// Installs a fake service context for the length of one test. The context is a member, so it is
// already built when the constructor body registers its address, and the destructor takes the
// address back before the member is destroyed.
class ImportacionChannelTest : public SeededDbTest {
 protected:
  ImportacionChannelTest() { SetSvcContext(&contexto); }
  ~ImportacionChannelTest() override { SetSvcContext(nullptr); }

  // Needs the same level and the whole text to match, so one changed word in a message fails the
  // test. Lines from earlier calls count too: a test that runs several cases empties the log
  // between them.
  bool Logged(int nivel, const std::string& texto) const {
    for (auto& l : contexto.logChannel.Lineas())
      if (l.first == nivel && l.second == texto) return true;
    return false;
  }

  FakeSvcContext contexto;
  CanalFalso cm;
};

TEST(ImportacionChannelResultado, CodeFromTheCounters) {
  struct Caso {
    int importadas, sinHabitacion, errores, resultado;
  };
  // With something imported the code starts at 1, and with nothing imported but some failure at 4;
  // a line without a room adds 1 and errors add 2, however many there are. So 1/0/2 gives 1+2=3
  // and 0/1/1 gives 4+1+2=7. All zeros give 0, and a negative count of imports comes back
  // unchanged, whatever the other counters hold.
  const Caso casos[] = {{0, 0, 0, 0}, {3, 0, 0, 1}, {3, 1, 0, 2}, {1, 0, 2, 3},   {2, 1, 1, 4},
                        {0, 1, 0, 5}, {0, 0, 2, 6}, {0, 1, 1, 7}, {-2, 1, 1, -2}, {-1, 0, 0, -1}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.importadas) + "/" + std::to_string(c.sinHabitacion) + "/" +
                 std::to_string(c.errores));
    TContadoresImportacion cont;
    cont.importadas = c.importadas;
    cont.sinHabitacion = c.sinHabitacion;
    cont.errores = c.errores;
    EXPECT_EQ(cont.Resultado(), c.resultado);
  }
}

// A reply never replaces another one: a name taken (two downloads in one
// second) gets "_2". The file holds the reply byte for byte, readable by the
// service's user only, in a folder of its own; a deleted one is gone.
TEST(ImportacionChannelFichero, RepliesAreKeptApartAndPrivate) {
  TempDir dir;
  const std::string carpeta = dir.File("comun/Reservas_Channel");
  const std::string cuerpo = "<Response a=\"1.5\">\xC3\xB1 j.doe@example.com</Response>\n";
  const std::string primero = GuardarRespuestaChannel(carpeta, cuerpo);
  // rfind with start position 0 can match only at the beginning, so this is a prefix test.
  EXPECT_EQ(std::filesystem::path(primero).filename().string().rfind("reservas_", 0), 0u) << primero;
  // Take this second's and the next second's names, whichever the next call falls in.
  for (int s = 0; s < 2; ++s) {
    // Dates count in days, so s/86400.0 adds s seconds. Append mode creates a missing file but
    // leaves an existing one as it is, which matters because one of these names may be that of the
    // first reply, whose content is compared below.
    const std::string nombre =
        carpeta + "/reservas_" + FormatDateTime("ddmmyyyy_hhnnss", Now().Val + s / 86400.0) + ".xml";
    std::ofstream(nombre, std::ios::app).flush();
  }
  const std::string segundo = GuardarRespuestaChannel(carpeta, cuerpo);
  EXPECT_EQ(segundo.substr(segundo.size() - 6), "_2.xml") << segundo;
  struct stat st {};
  ASSERT_EQ(::stat(carpeta.c_str(), &st), 0);
  // The mask drops the file type bits that stat also returns and leaves the permissions alone:
  // 0700 for the folder, 0600 for each file.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  for (const std::string& r : {primero, segundo}) {
    ASSERT_EQ(::stat(r.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::ifstream f(r, std::ios::binary);
    std::stringstream leido;
    leido << f.rdbuf();
    EXPECT_EQ(leido.str(), cuerpo);
  }
  EliminarRespuestaChannel(primero);
  EXPECT_FALSE(std::filesystem::exists(primero));
  EliminarRespuestaChannel(primero);  // already gone: nothing happens
}

// A known sales channel gives its source, seller and state; an unknown one
// the first state marked "H", and without one the state "CHANNEL".
TEST_F(ImportacionChannelTest, SalesChannelWithItsFallbacks) {
  struct Caso {
    const char* nombre;
    const char* ota;
    bool sinMarcaH;
    const char* procedencia;
    const char* vendedor;
    const char* estado;
  };
  // Each booking starts with WEB, 0002 and CONF. The rows that expect WEB and 0002 therefore show
  // that an unknown channel leaves source and seller as they were, while the state is replaced in
  // every row.
  const Caso casos[] = {
      {"known", "BOOK", false, "OTA", "0001", "CHAN"},
      {"unknown: marked H", "ZZZ", false, "WEB", "0002", "CHAN"},
      {"withdrawn counts as unknown", "OLD", false, "WEB", "0002", "CHAN"},
      {"unknown, no state marked H", "ZZZ", true, "WEB", "0002", "CHANNEL"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The mark is not put back afterwards, so the row that removes it has to be the last one. It
    // is removed before the states are loaded, since the set must be read without it.
    if (c.sinMarcaH) db.Exec("UPDATE ESTADO_RESERVA SET VALORDEFPARA=NULL WHERE VALORDEFPARA='H'");
    cm.CargarOtas(*q);
    TConjuntoEstadosReserva estados;
    estados.Cargar(*q);
    TReservaHotel r;
    r.SetOta(c.ota);
    r.Procedencia->SetCodigo("WEB");
    r.Vendedor->SetVendedor("0002");
    r.EstadoReserva->SetCodigo("CONF");
    AsignarCanalVenta(cm, estados, r);
    EXPECT_EQ(r.Procedencia->GetCodigo(), c.procedencia);
    EXPECT_EQ(r.Vendedor->GetVendedor(), c.vendedor);
    EXPECT_EQ(r.EstadoReserva->ESTADORESERVA_, c.estado);
  }
}

// IND has rooms 201-203; 1003 holds 201 on 8-9 March 2027, the seed's block
// holds 202 on 10-11 March, the test's 203 on 8-9 March.
TEST_F(ImportacionChannelTest, RoomOfALine) {
  // FECHA_FIN is the day the room is free again: 8 to 10 March blocks two nights, the 8th and the
  // 9th.
  db.Exec("INSERT INTO BLOQUEO_HABITACION (BLOQUEO_, HABITACION_, FECHA_BLOQUEO, FECHA_INI, FECHA_FIN, NDIAS) "
          "VALUES (2, '203', '2027-01-01', '2027-03-08', '2027-03-10', 2)");
  struct Caso {
    const char* nombre;
    const char* tipo;
    TDateTime entrada, salida;
    TAsignacionHabitacion resultado;
    const char* habitacion;
  };
  // In the second row every night has some free room: 202 on the 8th and 9th, 201 and 203 on the
  // 10th. No single room is free for all three nights, though, so the line gets none. In the first
  // row 201 and 203 are both free and the lower code is taken.
  const Caso casos[] = {
      {"first free room", "IND", D(2027, 3, 10), D(2027, 3, 12), TAsignacionHabitacion::Asignada, "201"},
      {"nothing free", "IND", D(2027, 3, 8), D(2027, 3, 11), TAsignacionHabitacion::SinHabitacion, ""},
      {"blank type", " \t", D(2027, 3, 10), D(2027, 3, 12), TAsignacionHabitacion::SinTipo, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Without this, the message left by an earlier row would satisfy the log check of a later one.
    contexto.logChannel.Vaciar();
    TReservaHotel r;
    r.Detalles.push_back(std::make_unique<TDetalleReservaHotel>());
    TDetalleReservaHotel& linea = *r.Detalles.back();
    linea.Reserva = &r;
    linea.TipoHabitacion->SetCodigo(c.tipo);
    linea.Habitacion->SetCodigo("");
    linea.FECHAIN_DETALLE = c.entrada;
    linea.FECHAOUT_DETALLE = c.salida;
    EXPECT_EQ(AsignarHabitacionChannel(cm, *q, linea), c.resultado);
    EXPECT_EQ(linea.Habitacion->HABITACION_, c.habitacion);
    // The flag must be down again after every outcome, including the two that assign nothing. The
    // log line is likewise expected in all three rows, even for a blank type.
    EXPECT_FALSE(linea.AsignandoHabitacion);
    EXPECT_TRUE(Logged(0, "Asignando número de habitación en Corvana"));
  }
}

// Booking 1001, line 0 checked in (not out) with two guests, line 1 with one
// guest and not checked in: the cancellation clears line 0's flags and its
// guests' register marks, and leaves line 1's alone.
TEST_F(ImportacionChannelTest, CancelResetsTheCheckedInLines) {
  // The seeded booking is given a channel id so that it can be looked up below the way an import
  // does it.
  db.Exec("UPDATE RESERVA_HOTEL SET ID_RESERVA_CHANNEL='RC-1' WHERE RESERVAHOTEL_=1001");
  db.Exec("UPDATE DETALLERESERVA_HOTEL SET CHECKIN='S', CHECKOUT='N', HAB_OCUPADA='S' WHERE RESERVAHOTEL_=1001 AND "
          "NUMERO_DETALLE_=0");
  for (int h : {7, 8, 9}) {
    db.Exec("INSERT INTO HUESPED (HUESPED_, NOMBRE, ULT_LIBRO_GC_IMPRESO, ULT_PARTE_GC_IMPRESO) VALUES (" +
            std::to_string(h) + ", 'H" + std::to_string(h) + "', 4, 5)");
    db.Exec("INSERT INTO DETALLERESERVA_HUESPED (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, HUESPED_, "
            "LIBRO_PARTEGC, NPARTEGC) VALUES (40, 1, 1001, " +
            std::string(h == 9 ? "1" : "0") + ", " + std::to_string(h) + ", 2, 3)");
  }
  std::unique_ptr<TReservaHotel> r = cm.BuscarReservaChannel(*q, "RC-1");
  ASSERT_TRUE(r);
  r->MOTIVO_ANULACION = "Cancelada en origen";
  ASSERT_TRUE(AnularReservaChannel(*sql, *r));

  EXPECT_EQ(Scalar("SELECT ANULADA FROM RESERVA_HOTEL WHERE RESERVAHOTEL_=1001"), "S");
  EXPECT_EQ(Scalar("SELECT CHECKIN||HAB_OCUPADA FROM DETALLERESERVA_HOTEL WHERE RESERVAHOTEL_=1001 AND "
                   "NUMERO_DETALLE_=0"),
            "NN");
  for (int h : {7, 8}) {
    SCOPED_TRACE(h);
    const std::string hs = std::to_string(h);
    // COALESCE gives -1 only when both columns are null, so one query proves that both marks were
    // cleared.
    EXPECT_EQ(
        Scalar("SELECT COALESCE(ULT_LIBRO_GC_IMPRESO, ULT_PARTE_GC_IMPRESO, -1) FROM HUESPED WHERE HUESPED_=" + hs),
        "-1");
    EXPECT_EQ(Scalar("SELECT COALESCE(LIBRO_PARTEGC, NPARTEGC, -1) FROM DETALLERESERVA_HUESPED WHERE HUESPED_=" + hs),
              "-1");
  }
  EXPECT_EQ(Scalar("SELECT ULT_LIBRO_GC_IMPRESO||'/'||ULT_PARTE_GC_IMPRESO FROM HUESPED WHERE HUESPED_=9"), "4/5");
  EXPECT_EQ(Scalar("SELECT LIBRO_PARTEGC||'/'||NPARTEGC FROM DETALLERESERVA_HUESPED WHERE HUESPED_=9"), "2/3");
}

// The key is filled in by hand and matches no row; the call has to answer false, not throw.
TEST_F(ImportacionChannelTest, CancelOfABookingThatIsNotStoredReportsFalse) {
  TReservaHotel r;
  r.GetSerie()->SetSerie(1);
  r.SetNumero(99999);
  EXPECT_FALSE(AnularReservaChannel(*sql, r));
}

// IND on 10 March 2027: 201 free, 202 and 203 blocked (one free room); on
// 11 March 201 and 203 free.
TEST_F(ImportacionChannelTest, ExcessCheckOnlyLowersTheChannel) {
  // One night only: 203 is blocked on the 10th and free again on the 11th, which makes the two
  // days differ.
  db.Exec("INSERT INTO BLOQUEO_HABITACION (BLOQUEO_, HABITACION_, FECHA_BLOQUEO, FECHA_INI, FECHA_FIN, NDIAS) "
          "VALUES (2, '203', '2027-01-01', '2027-03-10', '2027-03-11', 1)");
  cm.CargarTiposHabitacion(*q);
  const double d10 = D(2027, 3, 10).Val, d11 = D(2027, 3, 11).Val;
  struct Caso {
    const char* nombre;
    std::vector<std::tuple<std::string, double, int>> canal;
    int resultadoEnvio;
    std::vector<std::tuple<std::string, double, int>> enviado;
    int errores;
    const char* linea;
  };
  // The rows keep bare pointers into these two strings, so both must outlive the table.
  const std::string corregido =
      "Se ha detectado y corregido un exceso de disponibilidad en el channel manager entre las fechas 10/03/2027 y "
      "10/03/2027";
  const std::string noCorregido =
      "Se ha detectado un exceso de disponibilidad en el channel manager entre las fechas 10/03/2027 y 10/03/2027 que "
      "no se ha podido corregir.\nRevise el log para más información y actualice manualmente la tabla";
  // In the first row 3 offered against 1 free on the 10th sends 1, while 1 offered against 2 free
  // on the 11th sends nothing: the check never raises the channel. In the last row the failed send
  // is still recorded as attempted, counts one error and changes the message.
  const Caso casos[] = {
      {"3 offered, 1 free: 1 sent", {{"IND", d10, 3}, {"IND", d11, 1}}, 0, {{"IND", d10, 1}}, 0, corregido.c_str()},
      {"fewer offered than free: nothing", {{"IND", d11, 1}, {"DOB", d10, 1}}, 0, {}, 0, nullptr},
      {"the send fails", {{"IND", d10, 2}}, -1, {{"IND", d10, 1}}, 1, noCorregido.c_str()},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    contexto.logChannel.Vaciar();
    // The fake channel is shared by all rows, so its offer, its record of sends and its send
    // result are set afresh each time.
    cm.canal.clear();
    cm.enviado.clear();
    cm.resultadoEnvio = c.resultadoEnvio;
    for (auto& [tipo, dia, uds] : c.canal) cm.canal[{tipo, dia}] = uds;
    TContadoresImportacion cont;
    ComprobarExcesosDisponibilidad(cm, *q, D(2027, 3, 9), D(2027, 3, 12), cont);
    EXPECT_EQ(cm.desde.Val, D(2027, 3, 9).Val);
    EXPECT_EQ(cm.hasta.Val, D(2027, 3, 12).Val);
    EXPECT_EQ(cm.enviado, c.enviado);
    EXPECT_EQ(cont.errores, c.errores);
    EXPECT_EQ(cont.importadas, 0);
    // A null text means that nothing may be logged at all. A corrected excess is logged at level
    // 0, one that could not be corrected at level 2.
    if (c.linea) EXPECT_TRUE(Logged(c.errores ? 2 : 0, c.linea));
    else EXPECT_TRUE(contexto.logChannel.Lineas().empty());
  }
}

// Both ends of a stay already over are moved up to today, so the channel is asked for that single
// day.
TEST_F(ImportacionChannelTest, ExcessCheckOfAPastStayAsksForTodayAndCountsAFailedDownload) {
  cm.CargarTiposHabitacion(*q);
  TContadoresImportacion cont;
  ComprobarExcesosDisponibilidad(cm, *q, D(2020, 1, 5), D(2020, 1, 8), cont);
  EXPECT_EQ(cm.desde.Val, Date().Val);
  EXPECT_EQ(cm.hasta.Val, Date().Val);
  EXPECT_EQ(cont.errores, 0);

  cm.falloDescarga = true;
  // The same counters are passed again: they stood at 0 after the first call, so the 1 comes from
  // the failed download alone.
  ComprobarExcesosDisponibilidad(cm, *q, D(2020, 1, 5), D(2020, 1, 8), cont);
  EXPECT_EQ(cont.errores, 1);
  const std::string hoy = FormatDateTime("dd/mm/yyyy", Date());
  EXPECT_TRUE(
      Logged(2, "No se han podido comprobar excesos de disponibilidad en el channel manager\nentre las fechas " + hoy +
                    " y " + hoy + ". Si ha movido reservas en estas fechas debería revisar la tabla"));
}

// The orders the uploads and the excess check rely on.
TEST(ImportacionChannelOrden, ByDayThenByChannelIdDescending) {
  TTipoHabitacion a, b;
  a.ID_CHANNELMANAGER = "101";
  b.ID_CHANNELMANAGER = "99";
  std::vector<std::unique_ptr<TDisponibilidadDia>> filas;
  // Rows point at the local types and do not own them, which lets the checks below compare
  // addresses to tell whose row it is.
  auto fila = [&](TTipoHabitacion& t, double dia) {
    filas.push_back(std::make_unique<TDisponibilidadDia>());
    filas.back()->TipoHabitacion = &t;
    filas.back()->DIA = dia;
  };
  fila(a, 3);
  fila(b, 1);
  fila(a, 2);
  std::stable_sort(filas.begin(), filas.end(), CompararDisponibilidadPorDia);
  EXPECT_EQ(filas.front()->DIA.Val, 1);
  EXPECT_EQ(filas.back()->DIA.Val, 3);
  // Starts from the day order b1, a2, a3 left by the first sort. The rows of one type must keep
  // their days ascending, so a's day 2 still comes before its day 3.
  std::stable_sort(filas.begin(), filas.end(), CompararDisponibilidadPorHabitacion);
  // Text order: "99" comes before "101" when descending.
  EXPECT_EQ(filas[0]->TipoHabitacion, &b);
  EXPECT_EQ(filas[1]->DIA.Val, 2);
  EXPECT_EQ(filas[2]->DIA.Val, 3);
}

}  // namespace
