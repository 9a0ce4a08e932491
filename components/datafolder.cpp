/*
 * Joins two parts held by the shared path object into one folder.
 */
#include "components/datafolder.h"

#include "foundation/vistapaths.h"
#include "platform/paths.h"

std::string ComponentsDataFolder() {
  TVistaPaths& paths = GetVistaPaths();
  return PathJoin(paths.GetCommonAppData(), paths.GetSubcarpeta());
}
