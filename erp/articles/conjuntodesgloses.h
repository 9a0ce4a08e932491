#pragma once
// The variants of one article (TDesglose), kept in ascending number: loaded
// with their values, stock and barcodes and, unless only the stored ones are
// wanted, completed with every combination of the article's property values
// that has no stored variant yet (numbered into the first free numbers);
// saved by inserting or updating each; and the selection a document line
// makes of one of them.
//
// Ownership: owns its variants; `Articulo` is the owning article (never
// owned), whose properties and codes it reads. Lifetime: the article's.
// Threads: one at a time; database errors reach the caller.
#include <cstdint>
#include <memory>
#include <vector>

class TArticulo;
class TDesglose;
class TIBQuery;
class TIBSQL;

class TConjuntoDesgloses {
 public:
  TConjuntoDesgloses();
  ~TConjuntoDesgloses();
  TConjuntoDesgloses(const TConjuntoDesgloses&) = delete;
  TConjuntoDesgloses& operator=(const TConjuntoDesgloses&) = delete;

  // Frees every variant; returns how many there were.
  int Limpiar();
  // The article's stored variants (none for an article without properties);
  // without soloGuardados also the missing combinations and the barcodes.
  // Returns the rows read plus the combinations added.
  int Cargar(TIBQuery& query, bool soloGuardados);
  // The variants' barcodes; returns the rows walked.
  int CargarCodigosBarras(TIBQuery& query);
  // Replaces the list by one new variant per combination of the article's
  // property values (none with a variable-values property, nor without a
  // subfamily); returns the new count.
  int GenerarCombinaciones();
  // Position of the first variant with the same values as `candidato` (one
  // with another number of values never matches), or -1.
  int Buscar(const TDesglose* candidato) const;
  void Copiar(const TConjuntoDesgloses& otro);
  // Appends the variant and makes this list's article its owner.
  void Agregar(std::unique_ptr<TDesglose> desglose);
  // A document line's variant read back: selects the first variant with the
  // same values (`leido` is dropped), else appends `leido` selected, as a
  // stored one, with its stock rows read.
  void SeleccionarOAgregar(TIBQuery& query, std::unique_ptr<TDesglose> leido);
  int GetNumElementos() const { return int(desgloses_.size()); }
  TDesglose* GetElemento(int i) const { return desgloses_[size_t(i)].get(); }
  TDesglose* GetSeleccionado() const;
  int GetNumeroSeleccionado() const;
  void Seleccionar(int numero);
  void LimpiarSeleccion(bool conCantidades);
  // 0 while the article is new (its insert calls this before it is stored);
  // otherwise inserts every variant.
  int InsertarTodos(TIBSQL& sql);
  // Inserts the new and modified variants, updates the modified ones.
  int GuardarCambios(TIBSQL& sql);

  TArticulo* Articulo = nullptr;
  bool CombinacionesGeneradas = false;

 private:
  void CargarValoresPropiedades(TIBQuery& query);
  int AgregarCombinacionesQueFaltan();

  std::vector<std::unique_ptr<TDesglose>> desgloses_;
};
