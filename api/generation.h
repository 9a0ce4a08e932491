#pragma once
// The two generations of the hotel schema, which every method that reads or
// writes the hotel database tells apart (the booking site's, the payment
// gateway's and the staff app's). Nothing here keeps state; any thread.
class TSvcContext;

namespace booking {

// Hotel databases below major version 5 keep the older tables, read with plain
// SQL; from 5 on the business objects own the schema. A database without a
// version row reads as 0, the older generation.
enum class SchemaGeneration { Older, BusinessObjects };
SchemaGeneration GenerationOf(int majorVersion);
// The generation of the service's hotel database, read on every call.
SchemaGeneration CurrentGeneration(const TSvcContext& context);

}  // namespace booking
