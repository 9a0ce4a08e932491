#pragma once
// The live list of the service's monthly log: a table model of the file's
// whole 500-byte records (size div 500 rows), each read with one pread at
// row × 500 when the view asks for it, over one descriptor opened read-only
// when the model is made and kept while it lives. The file may grow under
// it (the service and this program append): Actualizar recounts, adding the
// new records as rows (a view keeps its place and selection); a file that
// shrank resets the model.
//
// Columns: 0 the level's image index (Qt::UserRole; level + 9, 8 when the
// level is not a number), its icon when an icon source is given, and its
// name as accessible text and tooltip ("Información", "Aviso", "Error",
// "Correcto"; the column's accessible title "Nivel"), 1
// "Fecha" (the record's stamp as the program writes dates: "17/12/2026
// 06:01:03"), 2 "Mensaje" (the whole text). User-interface thread only.
#include <QAbstractTableModel>
#include <QIcon>
#include <cstdint>
#include <functional>
#include <string>

class TModeloLog : public QAbstractTableModel {
  Q_OBJECT
 public:
  // An icon per image index of the 16-px list (may be empty).
  using FuenteIconos = std::function<QIcon(int indice)>;

  explicit TModeloLog(const std::string& ruta, FuenteIconos iconos = {}, QObject* parent = nullptr);
  ~TModeloLog() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Recounts the records: rows inserted at the end when the file grew, the
  // model reset when it shrank. Returns the count.
  int64_t Actualizar();
  bool Abierto() const { return fd_ >= 0; }

  static int ImagenNivel(int nivel) { return nivel + 9; }

 private:
  struct Fila {
    int64_t indice = -1;
    QString fecha, mensaje;
    int imagen = 8;
  };
  const Fila& Leer(int64_t indice) const;

  int fd_ = -1;
  int64_t filas_ = 0;
  FuenteIconos iconos_;
  mutable Fila ultima_;
};
