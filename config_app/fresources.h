#pragma once
// TFResources: the image lists of the configuration program's windows, with
// the grey copies of the action lists for disabled controls. The pictures
// are drawn by the program itself, one per image index the windows use
// (service actions, service states, log levels ...).
//
// Ownership: one instance, made first at start-up (FResources points at it
// while it lives); the lists are its children. User-interface thread only.
#include <QIcon>
#include <QObject>

class TImageList;

// Image indexes of the 16-px list.
enum ImagenResources : int {
  kImgLogSinNivel = 8,  // a level that is not a number
  kImgLogInfo = 9,
  kImgLogAviso = 10,
  kImgLogError = 11,
  kImgSalir = 11,
  kImgConfiguracion = 16,
  kImgURL = 29,
  kImgArrancar = 37,
  kImgPausar = 38,
  kImgReiniciar = 39,
  kImgParar = 40,
};

class TFResources : public QObject {
 public:
  explicit TFResources(QObject* owner = nullptr);
  ~TFResources() override;

  TImageList* imlBaseActions22px;
  TImageList* imlBaseActions22px_disabled;
  TImageList* imlBaseActions32px;
  TImageList* imlBaseActions32px_disabled;
  TImageList* iml16px;

  // The icon of an index of the 16-px list; a null icon outside it.
  QIcon Icono16(int indice) const;
};

extern TFResources* FResources;
