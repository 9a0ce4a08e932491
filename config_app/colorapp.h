#pragma once
// The theme colour of the product whose four-letter code the program sets
// (the colour bars of its windows). One code per process, set once at
// start-up and read from the user-interface thread.
#include <cstdint>
#include <string>

// Colours in the 0x00BBGGRR form of the stored settings.
void SetCodigoAplicacion(const std::string& codigo);  // compared exactly, case included
const std::string& GetCodigoAplicacion();
int32_t GetColorAplicacion();
