#pragma once
// Attached files of documents and master-data records. Each owner class keeps
// its attachments in a table of its own (FICHERO_CLIENTE, FICHERO_RESERVA_HOT
// ...); the set of one owner is loaded, saved and deleted together with it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/datetime.h"

class TDataSet;
class TIBQuery;
class TIBSQL;
class TObjetoGestion;

class TFicheroAdjunto {
 public:
  std::string Path;                      // PATH: where the file was when attached
  std::optional<std::string> Documento;  // DOCUMENTO: the file's bytes; none when NULL
  std::string Descripcion;               // DESCRIPCION
  TDateTime Fecha = 0;                   // FECHA

  // Reads DESCRIPCION, PATH, DOCUMENTO and FECHA, each only when the dataset
  // has that column.
  void CargarDeDataSet(TDataSet& ds);
};

class TConjuntoFicherosAdjuntos {
 public:
  explicit TConjuntoFicherosAdjuntos(std::string tabla);
  virtual ~TConjuntoFicherosAdjuntos();
  TConjuntoFicherosAdjuntos(const TConjuntoFicherosAdjuntos&) = delete;
  TConjuntoFicherosAdjuntos& operator=(const TConjuntoFicherosAdjuntos&) = delete;

  // Inserts one row per attachment.
  virtual void Guardar(TIBSQL& sql) = 0;
  // Deletes every row of the owner.
  virtual void Eliminar(TIBSQL& sql) = 0;
  // Replaces the list by the owner's rows; returns the number read.
  virtual int Cargar(TIBQuery& query) = 0;
  // 0-based; an index outside the list raises EListError.
  virtual TFicheroAdjunto* GetElemento(int32_t index) const;

  int32_t GetNumElementos() const { return int32_t(lista_.size()); }
  // Appends an attachment (the set takes ownership) and returns it.
  TFicheroAdjunto* Add(std::unique_ptr<TFicheroAdjunto> f);
  // Deletes every attachment and empties the list.
  void Limpiar();
  const std::string& GetTabla() const { return tabla_; }

 protected:
  // Binds DESCRIPCION, PATH, DOCUMENTO (NULL without content) and FECHA.
  static void BindAttachment(TIBSQL& sql, const TFicheroAdjunto& f);

  std::vector<std::unique_ptr<TFicheroAdjunto>> lista_;
  std::string tabla_;
};

// Attachments of a master-data object, keyed by the object's key column.
class TConjuntoFicherosObjeto : public TConjuntoFicherosAdjuntos {
 public:
  TConjuntoFicherosObjeto(TObjetoGestion* owner, std::string tabla, std::string campoClave);

  void Guardar(TIBSQL& sql) override;
  void Eliminar(TIBSQL& sql) override;
  int Cargar(TIBQuery& query) override;

  TObjetoGestion* GetPropietario() const { return owner_; }
  const std::string& GetCampoClave() const { return campoClave_; }

 private:
  TObjetoGestion* owner_;  // not owned
  std::string campoClave_;
};
