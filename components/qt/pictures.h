#pragma once
// Bridges between the plain picture code and Qt images: a TPngImage of any
// colour type as a QImage, and the Mitchell resampler (components/resample.h)
// on a QImage. Free functions; any thread.
#include <QImage>

class TPngImage;

QImage PngToQImage(const TPngImage& png);
// The picture resampled to width × height (32-bit ARGB).
QImage ResampleQImage(const QImage& image, int width, int height);
