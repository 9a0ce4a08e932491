#pragma once
// Picture utilities on TPngImage: smooth resizing and rotation of RGB and RGBA
// images, blending towards grey, and the grey value of the greyed image lists
// (components/qt/imagelist.h). Each works on the image it is given and leaves
// it unchanged when it raises. Free functions; any thread, one image at a time.
#include <cstdint>

class TPngImage;

// Bilinear resampling to width × height. Exception for colour types other than
// 2 and 6, for a source under 2 × 2 pixels and for a target under 1 × 1.
void SmoothResizePng(TPngImage& png, int width, int height);
// Turned clockwise by the angle in degrees into its bounding box; what lies
// outside the source stays blank (black, transparent). Colour types 2 and 6.
void SmoothRotate(TPngImage& png, double angle);
// Every pixel, or palette entry, blended towards its grey: 0 leaves it almost
// as it is, 255 makes it grey. Grey images stay as they are; alpha is kept.
void MakePngGrayscale(TPngImage& png, uint8_t amount);

// The grey of a greyed picture: ((R + G + B) div 3) div 2 + 128, 128 to 255.
inline int DisabledGrey(int r, int g, int b) { return (r + g + b) / 3 / 2 + 128; }
