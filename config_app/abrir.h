#pragma once
// Handing an address or a file to the desktop (the browser, the file
// manager): the one place the configuration program does so, so that tests
// put a fake opener in its place. User-interface thread only.
#include <functional>
#include <string>

// Whether the desktop took the address.
using TAbridor = std::function<bool(const std::string& direccion)>;

// Replaces the opener; an empty one puts back the desktop's (QDesktopServices).
void SetAbridor(TAbridor abridor);
// An address ("https://...") or a local path (a file or a folder). When the
// desktop has no program to open it with, says so in a message (the address
// in it, to be opened by hand); whether it was opened.
bool AbrirDireccion(const std::string& direccion);
