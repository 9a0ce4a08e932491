/*
 * Turns the hotel database's version into its schema generation; 4 gives Older, 5 already gives
 * BusinessObjects.
 */
#include "api/generation.h"

#include "foundation/svccontext.h"

namespace booking {

SchemaGeneration GenerationOf(int majorVersion) {
  return majorVersion < 5 ? SchemaGeneration::Older : SchemaGeneration::BusinessObjects;
}

SchemaGeneration CurrentGeneration(const TSvcContext& context) { return GenerationOf(context.GetVersionBD()); }

}  // namespace booking
