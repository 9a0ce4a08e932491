#pragma once
// Bases of the master-data business objects and of their collections.
//
// A business object never owns a database connection: every operation gets
// the caller's query (reads) or statement (writes) of an open connection and
// transaction, replaces its SQL text and leaves it closed. Commit and rollback
// are the caller's.
//
// Writing a persistent class: derive from TObjetoGestion and hand its
// constructor the class's card (TFichaObjeto: table, key column, entity name,
// tag, code), the only way the base learns them; list the row's columns once,
// in a TColumnas<T> of the source (foundation/columnas.h), and return it from
// TablaColumnas(). Clearing, reading a row, the insert and the update (with
// their statement texts), the look-up, the delete and copying
// (CopiarColumnas) then run from that table; override only what the class
// does beyond its columns (objects it holds, keys of several columns, its own
// look-up), calling the base for the columns; columns the table names without
// a member are bound in EnlazarAparte. A master keyed by one code derives
// from TMaestroCodigo (foundation/maestrocodigo.h), which answers its key,
// description, look-up and delete. Model: erp/pos/estadocita.cpp.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "foundation/dbfields.h"
#include "foundation/estadofila.h"
#include "platform/variant.h"

class TColumnasBase;
class TDataSet;
class TIBQuery;
class TIBSQL;
class TConjuntoFicherosObjeto;

// What names a class's rows, given once to its constructor: the table, the
// key column (several joined by ";"), the entity's name and tag, and the
// code: numeric when `longitud` is 0, a text of `longitud` characters, or
// none (kSinCodigo) for an object whose key its owner keeps.
struct TFichaObjeto {
  static constexpr uint16_t kSinCodigo = UINT16_MAX;

  const char* tabla;
  const char* clave;
  const char* nombre;
  const char* tag;
  uint16_t longitud = 0;
};

// The card of an object read and written only by its owner or by code of its
// own: no table, key, name, tag or code for the base's operations.
inline constexpr TFichaObjeto kSinFicha{"", "", "", "", TFichaObjeto::kSinCodigo};

class TObjetoGestion : public TEstadoFila {
 public:
  explicit TObjetoGestion(const TFichaObjeto& ficha);
  virtual ~TObjetoGestion();
  TObjetoGestion(const TObjetoGestion&) = delete;
  TObjetoGestion& operator=(const TObjetoGestion&) = delete;

  // Navigation over the attached dataset. The moving operations set only the
  // key; the caller loads the object afterwards with Consultar.
  virtual void Localizar();
  virtual bool BuscarPrimero();
  virtual bool Siguiente();
  virtual bool Anterior();
  virtual bool Primero();
  virtual bool Ultimo();

  // Resets the object to a new, empty one: by default the column table's
  // initial values, then MarcarNuevo().
  virtual void Limpiar();
  // Next free code: Null (key of several columns), an integer or a text.
  virtual Variant SiguienteCodigoLibre(TIBQuery& query);
  // Reads the current row into the object: by default the column table's
  // columns, then MarcarLeido().
  virtual void CargarDeDataSet(TDataSet& ds);
  virtual bool Existe(TIBQuery& query);
  // By default the column table's insert (update) of Tabla with its values
  // bound, then MarcarGuardado(); the rows written. Without a table they
  // write nothing and give 0. Database errors reach the caller.
  virtual int Insertar(TIBSQL& sql);
  virtual int Consultar(TIBQuery& query);
  virtual int Eliminar(TIBSQL& sql);
  virtual int Actualizar(TIBSQL& sql);
  virtual Variant GetClave() const;
  virtual void SetClave(const Variant& clave);
  virtual std::string GetDescripcion() const;
  virtual std::string GetDescripcionCorta() const;

  // The dataset the navigation operations move through (not owned).
  TDataSet* GetDataSet() const { return DataSetNavegacion; }
  void SetDataSet(TDataSet* ds) { DataSetNavegacion = ds; }

  const std::string& GetTabla() const { return Tabla; }
  const std::string& GetCampoClave() const { return CampoClave; }
  uint8_t GetCodigoNumerico() const { return CodigoNumerico; }
  uint16_t GetLongitudCodigo() const { return LongitudCodigo; }
  const std::string& GetNombreEntidad() const { return NombreEntidad; }
  const std::string& GetTag() const { return Tag; }
  const std::string& GetCID() const { return CID; }
  void SetCID(const std::string& v) { CID = v; }

  // Attached files of entities that keep them; nullptr otherwise.
  TConjuntoFicherosObjeto* GetFicheros() const { return Ficheros.get(); }

 protected:
  // The class's column table (a constant of its source, outliving every
  // object), or nullptr for a class that reads and writes its row by hand:
  // Limpiar and CargarDeDataSet then have no default (they raise
  // std::logic_error) and Insertar and Actualizar write nothing.
  virtual const TColumnasBase* TablaColumnas() const;
  // The column table's part of the defaults, without the row-state flags:
  // for classes that add their own work around them.
  void LimpiarColumnas();
  void CargarColumnas(TDataSet& ds);
  // The insert (alta) or the update of Tabla, run: the table's values bound,
  // then those the class binds itself (EnlazarAparte); the rows written.
  int GrabarColumnas(TIBSQL& sql, bool alta);
  // Binds the columns that the table names without a member (the class reads
  // and binds them by hand) onto the insert or update being prepared; by
  // default nothing.
  virtual void EnlazarAparte(TIBSQL& sql, bool alta) const;
  // The class's own insert (alta) or update text, one line a string, run
  // with the column table's values bound, then EnlazarAparte's, and the row
  // marked stored; without a text, the base's Insertar (Actualizar). The
  // rows written.
  int GrabarConTexto(TIBSQL& sql, std::span<const std::string_view> texto, bool alta);
  // The table's copied columns of `origen`, an object of the same class.
  void CopiarColumnas(const TObjetoGestion& origen);
  // The end of a Consultar: with the query open on the object's row, reads
  // the first row (if any) and marks the object stored; closes the query and
  // returns the rows the query reported.
  int CargarFilaConsultada(TIBQuery& query);
  // An integer next free code for tables whose rows may hold keys of 0 or
  // below: the first gap in the ascending run of the positive keys counted
  // from 1 (SiguienteCodigoLibre stops at such a first key and gives 1,
  // taken or not).
  Variant SiguienteCodigoPositivoLibre(TIBQuery& query);
  // Takes the key from the navigation dataset's current row (Siguiente,
  // Anterior, Primero, Ultimo); keys of several columns override it.
  virtual void TomarClave(TDataSet& ds);

  TDataSet* DataSetNavegacion = nullptr;
  // Created by the constructors of the entities that keep attached files.
  std::unique_ptr<TConjuntoFicherosObjeto> Ficheros;
  // The card, fixed by the constructor.
  const std::string Tabla;
  // A name containing ";" marks a key of several columns.
  const std::string CampoClave;
  const uint8_t CodigoNumerico;
  const uint16_t LongitudCodigo;
  // Entity name shown in error messages ("Tipo de Iva", "Conexión BD" ...).
  const std::string NombreEntidad;
  const std::string Tag;
  std::string CID;
};

// Base of the collections of business objects; each subclass owns a list of
// its items and frees them in Limpiar (its destructor calls Limpiar).
class TConjuntoBaseClass {
 public:
  TConjuntoBaseClass() = default;
  virtual ~TConjuntoBaseClass() = default;
  TConjuntoBaseClass(const TConjuntoBaseClass&) = delete;
  TConjuntoBaseClass& operator=(const TConjuntoBaseClass&) = delete;

  // Clears the list, runs the collection's SELECT and builds one item per row;
  // returns the number of rows.
  virtual int Cargar(TIBQuery& query) = 0;
  virtual void Limpiar() = 0;
  // 0-based; an index outside 0..count-1 raises EListError.
  virtual TObjetoGestion* GetElemento(int32_t index) const = 0;
  virtual int32_t GetNumElementos() const = 0;

 protected:
  // Raises the list's index error when index is outside 0..count-1.
  static void CheckIndex(int32_t index, int32_t count);
};
