#pragma once
// Builds the databases that tests, benchmarks and the demo run on, from the
// DDL scripts in schema/.
#include <string>

namespace schema {

enum class Kind { Hotel, HotelV4, Sistema };

// Scripts are every *.sql in schema/<hotel|hotel_v4|sistema>/ (sorted by name), then, when
// withSeed, every *.sql in schema/<...>/seed/ (sorted). The first call per (kind, seed) in a process
// builds a template file (cached in a temp folder keyed by a hash of the scripts' contents,
// reusable across processes; a file lock is held while building) and each call copies it.
void BuildDatabase(Kind kind, const std::string& targetPath, bool withSeed);

// Compiled-in path of schema/, overridable by $CORVANA_SCHEMA_DIR.
std::string SchemaDir();

}  // namespace schema
