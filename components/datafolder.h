#pragma once
// The data folder of the components ("DEC.ini", "display.log", the picture
// cache): the common application-data folder followed by the product
// sub-folder of the shared TVistaPaths (foundation/vistapaths.h), read at each
// call. Any thread.
#include <string>

std::string ComponentsDataFolder();
