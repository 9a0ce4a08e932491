#pragma once
// The theme colour of the suite's products, by four-letter product code,
// for the colour bars of the desktop windows. The current code is one text
// for the whole program, empty until set (compared exactly, case included).
//
// Plain functions over one process-wide text; user-interface thread only.
#include <string>

// Colours in the 0x00BBGGRR form of the suite's settings.
int ColorProducto(const std::string& codigo);
void SetCodigoAplicacion(const std::string& codigo);
int GetColorAplicacion();
